/*
 * Turns digits typed on the command line into 64-bit numbers and ties that reading to CLI11
 * options. ParseDecimal does the reading both for the plain digit check and for options with a
 * limit, so the two refuse the same texts as not decimal. The width option is the general option
 * with a 16-bit limit and its own help text.
 */
#include "text/decimal_number.h"

#include <CLI/CLI.hpp>
#include <limits>

#include "text/quoted_text.h"

namespace vellix::cli {
namespace {

constexpr std::uint64_t kLargestWidth = std::numeric_limits<std::uint16_t>::max();

}  // namespace

std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests value * 10 + digit > kMax without computing a product that could wrap. With value
    // 1844674407370955161, digit 5 gives exactly kMax and digit 6 is held there. Once at kMax,
    // value stays there, but later characters are still checked.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

CLI::Validator DecimalDigits() {
  return CLI::Validator(
      [](std::string& text) {
        // CLI11 takes an empty string as a pass and other text as the error.
        return ParseDecimal(text) ? std::string() : QuotedText(text) + " is not a decimal number";
      },
      "", "decimal digits");
}

CLI::Option* AddDecimalOption(CLI::App& app, const std::string& name, std::uint64_t& target,
                              std::uint64_t maxValue, const std::string& description) {
  // "-w,--width" is reported as --width.
  const std::string shownName = name.substr(name.rfind(',') + 1);
  CLI::Option* option = app.add_option_function<std::string>(
      name,
      [&target, maxValue, shownName](const std::string& text) {
        const std::optional<std::uint64_t> value = ParseDecimal(text);
        if (!value) {
          throw CLI::ValidationError(shownName, QuotedText(text) + " is not a decimal number");
        }
        if (*value > maxValue) {
          throw CLI::ValidationError(
              shownName, QuotedText(text) + " is larger than " + std::to_string(maxValue));
        }
        // target is held by reference, so it must outlive parsing; a refused text leaves it
        // unchanged.
        target = *value;
      },
      description);
  option->type_name("NUMBER");
  return option;
}

CLI::Option* AddWidthOption(CLI::App& app, std::uint64_t& width, const std::string& what) {
  return AddDecimalOption(app, "-w,--width", width, kLargestWidth,
                          "0 to 65535 (default " + std::to_string(width) + "): " + what +
                              " is fitted to the width's low 8 bits, as the library reads it, "
                              "and cut to at most WIDTH characters")
      ->type_name("WIDTH");
}

}  // namespace vellix::cli
