// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Help text that fits the terminal it is printed on: paragraphs and option
// descriptions wrapped at word boundaries to the width of stdout's terminal
// (at most 80 columns when it is none, at most 100 for reading), and --help-all
// showing the options of every command, nested ones included.

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace varevor {

// The width help is wrapped to: the terminal's, else $COLUMNS up to 80,
// else 80; kept between 40 and 100.
std::size_t HelpWidth();

// Wraps every line of `text` to `width` columns at word boundaries; the
// lines a line becomes start with `indent` blanks and its own indent.
// Empty lines and commands to type (lines whose first character after the
// indent is "$") are kept as they are.
std::string WrapText(std::string_view text, std::size_t width, std::size_t indent = 0);

// The commands of `app`, one line each, under a usage line naming it as
// `name` ("varevor-cli", "varevor-cli settings"): what a bare "varevor-cli"
// and "varevor-cli help" print.
std::string CommandList(const CLI::App& app, const std::string& name);

class WrappingHelpFormatter : public CLI::Formatter {
public:
    explicit WrappingHelpFormatter(std::size_t width);

    // Usage first, then what the command does, its commands and options
    // (a command's own, then the program's that it takes too), and the
    // footer last.
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
    std::string make_option(const CLI::Option* option, bool positional) const override;
    // The value an option takes, without the constraints CLI11 would add
    // ("Excludes: --verbose"): the descriptions and the errors say those.
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_subcommand(const CLI::App* command) const override;
    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override;

private:
    // The options of the program itself, which every command takes too.
    std::string ProgramOptions(const CLI::App* command) const;
    std::string DescriptionColumn(const std::string& text) const;

    std::size_t width_;
};

}  // namespace varevor
