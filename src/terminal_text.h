// Text made safe to put on a live terminal: a control character inside a typed field must not
// act on the terminal (an escape sequence could recolour it, retitle it or worse), so C0 controls
// other than tab, and DEL, are shown in caret notation: ESC as ^[, BEL as ^G, DEL as ^?.
// Tab and the bytes 128 to 255 pass as typed. Example: "5\x1b[2J" -> "5^[[2J".
#pragma once

#include <string>
#include <string_view>

namespace calgrid {

std::string ShowControlCharacters(std::string_view text);

}  // namespace calgrid
