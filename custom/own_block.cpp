#include "custom/block.h"

// The block lives in writable initialized data with external linkage, so the
// compiler can neither fold its contents into the code that reads it nor keep
// a second copy of the marker in read-only data: a patched copy of the image
// file behaves customized. The program itself never writes it.
extern "C" {
__attribute__((used)) uint8_t tv_customization_block[tv::kBlockSize] =
    "0123456789SERVERNAMEHEREXXXXXX"
    "0123456789012345678901234567890123456789012345678901234567890123456789"
    "012345678901234567890123456789012345678901234567890123456789";
}

namespace tv {

Block own_block() {
  const uint8_t* block = tv_customization_block;
  // Hide the address from the optimizer: every read goes to the image's data.
  asm volatile("" : "+r"(block) : : "memory");
  return Block(block, kBlockSize);
}

}  // namespace tv
