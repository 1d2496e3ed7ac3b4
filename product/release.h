// Fixed texts and numbers of this release.
#pragma once
#include <cstdint>
#include <string_view>

namespace tv::release {
constexpr std::u16string_view kBuildDate = u"20180316";
constexpr uint32_t kBuildDateNumber = 20180316;
constexpr std::u16string_view kVersionLabel = u"2018 03 16 B";
// The version and maker as the installed-programs list shows them.
constexpr std::u16string_view kDisplayVersion = u"2018.03.16.B";
constexpr std::u16string_view kPublisher = u"Tavrine";
constexpr std::u16string_view kProductTitle = u"Tavrine Lexor Installer";
// "Tavrine Lexor Installer - 2018 03 16 B"
constexpr std::u16string_view kTitleWithVersion = u"Tavrine Lexor Installer - 2018 03 16 B";
constexpr std::u16string_view kCustomTitle = u"Tavrine Lexor Installer - Customization";
constexpr std::u16string_view kDefaultInstallDirectory = u"C:\\Program Files\\Tavrine\\";
constexpr std::u16string_view kShortcutName = u"Lexor Client.lnk";
constexpr std::u16string_view kReleasePageUrl = u"https://www.tavrine.com/release";
}  // namespace tv::release
