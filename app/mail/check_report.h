// The line on standard error that says why mail checks fail, once for each change of cause.
#pragma once

#include <string>

// Writes "orvel: LINE" to standard error when line differs from the last one written; an
// empty line (a check that worked) writes nothing and lets the next failure be written.
void ReportCheck(std::string const& line);
