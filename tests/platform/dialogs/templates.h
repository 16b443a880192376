// What the dialog tests' templates name: two window classes of the tests' own.
#pragma once

#include "pm/types.h"

// Takes plain characters itself (DLGC_ENTRYFIELD) and passes every other key on.
inline constexpr PCSZ TypingClass = "test.typing";
// Holds page dialogs, as a notebook does, and passes its keys on.
inline constexpr PCSZ HolderClass = "test.holder";
