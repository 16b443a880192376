// Text dropped on a window, read as a colour or a font.
#pragma once

#include "display/driver.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace display {

struct DroppedText {
    DropEvent::Kind kind { DropEvent::Kind::Colour };
    std::uint32_t rgb { 0 };
    std::string font;
};
// "#RRGGBB" is a colour; "10.DejaVu Sans", "DejaVu Sans:size=10", "DejaVu Sans-10" and
// "DejaVu Sans 10" are fonts, answered in the name-size form "10.DejaVu Sans"; a family
// without a size ("DejaVu Sans Mono") is answered as it stands.
std::optional<DroppedText> parse_dropped_text(std::string_view text);
// An application/x-color record: red, green and blue (then alpha, not used) as 16-bit
// channels in the byte order of this machine, as the sender wrote them. Answered as 0xRRGGBB.
std::optional<std::uint32_t> parse_x_color(std::span<unsigned char const> bytes);

}
