// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Help text that fits the terminal it is printed on: paragraphs and option
// descriptions wrapped at word boundaries to the width of stdout's terminal
// (80 columns when it is none, at most 100 for reading), and --help-all
// showing the options of every command, nested ones included.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace varevor {

// The width help is wrapped to: the terminal's, else $COLUMNS, else 80;
// kept between 40 and 100.
std::size_t HelpWidth();

// Wraps every line of `text` to `width` columns at word boundaries; the
// lines a line becomes start with `indent` blanks and its own indent.
// Empty lines and commands to type (lines whose first character after the
// indent is "$") are kept as they are.
std::string WrapText(std::string_view text, std::size_t width, std::size_t indent = 0);

class WrappingHelpFormatter : public CLI::Formatter {
public:
    explicit WrappingHelpFormatter(std::size_t width);

    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
    std::string make_option(const CLI::Option* option, bool positional) const override;
    std::string make_subcommand(const CLI::App* command) const override;
    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override;

private:
    std::string DescriptionColumn(const std::string& text) const;

    std::size_t width_;
};

}  // namespace varevor
