// UTF-8, the encoding of window texts and of the clipboard's text. A byte that does not
// belong to a well-formed sequence stands for itself as a Latin-1 character, as the
// drawing layer reads it.
#pragma once

#include <string>
#include <string_view>

namespace base::utf8 {

std::u32string decode(std::string_view bytes);
std::string encode(std::u32string_view characters);
void append(std::string& out, char32_t character);
bool is_well_formed(std::string_view bytes);
// Well-formed UTF-8 as it is; otherwise every stray byte turned into its Latin-1 character.
std::string normalized(std::string_view bytes);
// Latin-1 text (X's STRING) in UTF-8.
std::string from_latin1(std::string_view latin1);
// The longest start of the text, in bytes, that is at most max_bytes long and ends on a
// character boundary.
std::size_t cut_point(std::string_view bytes, std::size_t max_bytes);

}
