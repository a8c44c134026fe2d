#pragma once
// The program's version text, shown in window titles and written into the
// files the program makes.

namespace parvel {

inline constexpr const char* kVersionText = "1.9.4";

} // namespace parvel
