// What the installation run tells the user when the location rule refuses
// the typed directory: a message that names the folder and says why.
#pragma once
#include <string>
#include <string_view>

#include "location/place_rule.h"

namespace tv {

// The "Invalid Path" text for a refused decision on directory (the field's
// text as typed); empty for kAllowed.
std::u16string location_refusal_text(std::u16string_view directory, const PlaceDecision& decision);

}  // namespace tv
