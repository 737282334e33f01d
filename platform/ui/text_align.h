// TextAlign: where the lines of a text sit across its rectangle.
#pragma once

namespace platform {

enum class TextAlign { Left, Center, Right };

}  // namespace platform
