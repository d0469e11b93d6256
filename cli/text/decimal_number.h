// Decimal numbers typed on the command line: digits only, no sign, no blanks, no other base
// (010 is ten, not eight).
#ifndef VELLIX_CLI_TEXT_DECIMAL_NUMBER_H
#define VELLIX_CLI_TEXT_DECIMAL_NUMBER_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
class Option;
class Validator;
}  // namespace CLI

namespace vellix::cli {

// The value of a text of decimal digits; nullopt for any other text. A value too large for 64 bits
// reads as UINT64_MAX, which is beyond every limit the commands test.
std::optional<std::uint64_t> ParseDecimal(std::string_view text);

// A check for an option or positional whose value must be decimal digits, of any size.
CLI::Validator DecimalDigits();

// Adds an option or positional (by CLI11 name) whose value must be decimal digits of at most
// maxValue; anything else is a usage error. The value read is stored in target.
CLI::Option* AddDecimalOption(CLI::App& app, const std::string& name, std::uint64_t& target,
                              std::uint64_t maxValue, const std::string& description);

// The --width option of the commands that fit a text to a width: the 16-bit width of the
// library's interface, 0 to 65535.
CLI::Option* AddWidthOption(CLI::App& app, std::uint64_t& width, const std::string& what);

}  // namespace vellix::cli

#endif  // VELLIX_CLI_TEXT_DECIMAL_NUMBER_H
