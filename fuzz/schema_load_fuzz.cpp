// Feeds arbitrary documents to the schema reader, then composes from whatever it kept.
// The parse runs on an exactly sized copy so that any read past the terminator is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "args/args_schema.h"
#include "args/args_state.h"
#include "lobby/player_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(size + 1);
  if (size) std::memcpy(text.data(), data, size);
  text[size] = '\0';
  schema_parse_text(text.data());

  char small[9];
  compose_args(small, int(sizeof small), 0);
  compose_args(personal_args, int(sizeof personal_args), 1);
  update_game_mode();
  clear_params(0);

  schema_load_text(reinterpret_cast<const char*>(data), size);
  return 0;
}
