// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/help_format.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace varevor {
namespace {

constexpr std::size_t kNarrowest = 40;
constexpr std::size_t kWidest = 100;
constexpr std::size_t kNameColumn = 26;
// Command names are short: their descriptions start nearer.
constexpr std::size_t kCommandColumn = 12;

// One paragraph, words kept whole; a word longer than a line gets a line
// of its own.
void WrapParagraph(std::string& out, std::string_view line, std::size_t width, std::size_t column,
                   std::size_t indent) {
    const std::size_t first = column;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        const std::string_view word = line.substr(start, end - start);
        start = end + 1;
        if (word.empty()) {
            // A run of blanks inside a line (a column) is kept.
            if (column > first) {
                out += ' ';
                ++column;
            }
            continue;
        }
        if (column > first && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (column > first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
}

// A command's description up to the end of its first sentence: the line
// it gets in a list of commands.
std::string FirstSentence(const std::string& text) {
    const std::size_t end = text.find(". ");
    return end == std::string::npos ? text : text.substr(0, end + 1);
}

const CLI::App* ProgramOf(const CLI::App* command) {
    while (command->get_parent() != nullptr) command = command->get_parent();
    return command;
}

}  // namespace

std::size_t HelpWidth() {
    std::size_t width = 80;
    winsize size{};
    if (::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0) {
        width = size.ws_col;
    } else if (const char* columns = std::getenv("COLUMNS")) {
        // Help that goes to a file or a pipe is read later, anywhere: never
        // wider than 80 columns.
        const long value = std::strtol(columns, nullptr, 10);
        if (value > 0) width = std::min(static_cast<std::size_t>(value), width);
    }
    return std::clamp(width - 1, kNarrowest, kWidest);
}

std::string WrapText(std::string_view text, std::size_t width, std::size_t indent) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const std::size_t blanks = std::min(line.find_first_not_of(' '), line.size());
        if (blanks == line.size() || line[blanks] == '$') {
            out += line;  // empty, or a command to type: never broken
        } else {
            // An indented line keeps its indent on every line it becomes;
            // an indented "term   text" line continues under its text.
            std::size_t hanging = blanks;
            const std::size_t gap = line.find("  ", blanks);
            if (blanks > 0 && gap != std::string_view::npos) {
                hanging = std::min(line.find_first_not_of(' ', gap), line.size());
            }
            out.append(line.substr(0, blanks));
            WrapParagraph(out, line.substr(blanks), width, indent + blanks, indent + hanging);
        }
        if (end == text.size()) break;
        out += '\n';
        out.append(indent, ' ');
        start = end + 1;
    }
    return out;
}

WrappingHelpFormatter::WrappingHelpFormatter(std::size_t width) : width_(width) {
    column_width(kNameColumn);
    label("SUBCOMMAND", "COMMAND");
}

std::string CommandList(const CLI::App& app, const std::string& name) {
    const auto formatter = std::dynamic_pointer_cast<WrappingHelpFormatter>(app.get_formatter());
    std::string out = "Usage: " + name + " [OPTIONS] COMMAND\n";
    if (formatter) out += formatter->make_subcommands(&app, CLI::AppFormatMode::Normal);
    const std::string program = ProgramOf(&app)->get_name();
    const std::string below =
        name.size() > program.size() ? name.substr(program.size() + 1) + " " : "";
    out += "\n\"" + program + " help " + below + "COMMAND\" prints the help of a command.\n";
    return out;
}

std::string WrappingHelpFormatter::make_help(const CLI::App* app, std::string name,
                                             CLI::AppFormatMode mode) const {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    const bool program = app->get_parent() == nullptr;
    std::string out = make_usage(app, std::move(name)) + "\n" + make_description(app);
    // A help names its commands first, as git's does; under --help-all they
    // come last, expanded with all their options.
    const bool commandsFirst = mode == CLI::AppFormatMode::Normal;
    if (commandsFirst) out += make_subcommands(app, mode);
    out += make_positionals(app);
    out += make_groups(app, mode);
    if (!program) out += ProgramOptions(app);
    if (!commandsFirst) out += make_subcommands(app, mode);
    return out + "\n" + make_footer(app);
}

std::string WrappingHelpFormatter::ProgramOptions(const CLI::App* command) const {
    const CLI::App* program = ProgramOf(command);
    const std::vector<const CLI::Option*> options =
        program->get_options([program](const CLI::Option* option) {
            return option->nonpositional() && option != program->get_help_ptr() &&
                   option != program->get_help_all_ptr() && option->get_name() != "--version";
        });
    if (options.empty()) return {};
    return make_group("Options of every command, before or after it", false, options);
}

std::string WrappingHelpFormatter::make_description(const CLI::App* app) const {
    const std::string description = app->get_description();
    // A command's description may be printed indented under --help-all.
    const std::size_t width = app->get_parent() == nullptr ? width_ : width_ - 4;
    return description.empty() ? std::string() : WrapText(description, width) + "\n";
}

std::string WrappingHelpFormatter::make_footer(const CLI::App* app) const {
    const std::string footer = app->get_footer();
    return footer.empty() ? std::string() : WrapText(footer, width_) + "\n";
}

std::string WrappingHelpFormatter::DescriptionColumn(const std::string& text) const {
    // Commands expanded under --help-all are indented by up to four more
    // columns.
    const std::size_t room = width_ > column_width_ + 24 ? width_ - column_width_ - 4 : 20;
    return WrapText(text, room);
}

std::string WrappingHelpFormatter::make_option(const CLI::Option* option, bool positional) const {
    std::stringstream out;
    CLI::detail::format_help(out, make_option_name(option, positional) + make_option_opts(option),
                             DescriptionColumn(make_option_desc(option)), column_width_);
    return out.str();
}

std::string WrappingHelpFormatter::make_option_opts(const CLI::Option* option) const {
    // An option text is printed as it is: "--skip-identical[=HOW]".
    if (!option->get_option_text().empty()) return option->get_option_text();
    if (option->get_type_size() == 0 || option->get_type_name().empty()) return {};
    std::string text = " " + get_label(option->get_type_name());
    if (option->get_expected_max() == CLI::detail::expected_max_vector_size) text += " ...";
    return text;
}

std::string WrappingHelpFormatter::make_subcommand(const CLI::App* command) const {
    std::stringstream out;
    const std::size_t room = width_ > kCommandColumn + 24 ? width_ - kCommandColumn - 2 : 20;
    CLI::detail::format_help(out, command->get_display_name(true),
                             WrapText(FirstSentence(command->get_description()), room),
                             kCommandColumn);
    return out.str();
}

std::string WrappingHelpFormatter::make_subcommands(const CLI::App* app,
                                                    CLI::AppFormatMode mode) const {
    // Inside an expanded command (--help-all), its own commands are
    // expanded too, so that every option of every command is listed.
    if (mode != CLI::AppFormatMode::Sub) return CLI::Formatter::make_subcommands(app, mode);
    std::string out;
    for (const CLI::App* command : app->get_subcommands({})) {
        if (command->get_name().empty()) continue;
        out += "\n" + make_expanded(command);
    }
    return out;
}

}  // namespace varevor
