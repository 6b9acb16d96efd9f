#ifndef TESTS_TEXT_SETS_H
#define TESTS_TEXT_SETS_H

// Data sets for the text form's tests.

#include "text/data_text.h"

#include <cstdint>
#include <string>
#include <vector>

// Puts text into a text field as the editors leave a text typed into a
// cleared field: the text, a NUL, spaces, and a NUL in the last byte.
void typeText(char *field, std::size_t size, const std::string &text);
template <std::size_t N> void typeText(char (&field)[N], const std::string &text)
{
    typeText(field, N, text);
}

// Something in each kind of record: comments, a delay, Test Mode; system
// 3 with base 2, channels 300 and 301 (a RIC repeater), an inhibit range
// and a scan list; call 1 "FIRE"/"ENGINE 7" on system 3, call 2 "POLICE".
dataSet sampleSet();

// Every value within the editors' ranges, texts as the editors type them.
dataSet randomSet(std::uint32_t seed);

// Every byte of the data file random.
dataSet wildSet(std::uint32_t seed);

// The text with the first `from` after the first `after` replaced by `to`.
std::string replaced(const std::string &text, const std::string &after, const std::string &from,
                     const std::string &to);

// The line (from 1) on which the first `what` after `after` stands.
int lineOf(const std::string &text, const std::string &after, const std::string &what);

// The problems one a line, as describe() gives them.
std::string described(const std::vector<textError> &errors);

#endif
