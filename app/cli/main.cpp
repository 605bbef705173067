// SPDX-License-Identifier: GPL-3.0-or-later
// varevor-cli: the sorting run and the copy-all command without a display.
// A pipeline: the arguments parsed (cli_options.h), resolved to what the
// command needs (resolve.h), and the command run over them (commands.h).

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <optional>
#include <variant>

#include "app/cli/cli_options.h"
#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/resolve.h"
#include "app/ui/terminal_colour.h"

namespace {

// Runs the command over its resolved arguments, or says why it cannot run.
template <typename Resolved, typename Command>
int Dispatch(const varevor::Resolution<Resolved>& resolution, Command command) {
    if (const auto* refusal = std::get_if<varevor::CliRefusal>(&resolution)) {
        varevor::PrintError(refusal->text);
        return refusal->code;
    }
    return command(std::get<Resolved>(resolution));
}

}  // namespace

int main(int argc, char** argv) {
    // A write over a file-size limit must fail as an error, not end the program
    // with a partial copy behind it.
    std::signal(SIGXFSZ, SIG_IGN);

    // A closed pipe on stdout (a pager quit early, "| head") is a failed
    // write, reported as such, not the silent end of the program.
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"", "varevor-cli"};
    varevor::CliOptions cli;
    const varevor::CliCommands commands = varevor::DefineCommandLine(app, cli);
    if (const std::optional<int> code = varevor::ParseCommandLine(app, commands, cli, argc, argv)) {
        return *code;
    }
    varevor::SetMessageColour(varevor::UseColourOn(
        varevor::ColourChoiceNamed(cli.color).value_or(varevor::ColourChoice::Auto),
        STDERR_FILENO));
    if (commands.help->parsed()) return varevor::RunHelp(app, cli.helpTopic);
    if (commands.show->parsed()) {
        return Dispatch(varevor::ResolveSettingsShow(cli, commands), varevor::RunSettingsShow);
    }
    if (commands.import->parsed()) {
        return Dispatch(varevor::ResolveSettingsImport(cli), [&cli](const auto& import) {
            return varevor::RunSettingsImport(import, cli.quiet);
        });
    }
    if (commands.exportTo->parsed()) {
        return Dispatch(varevor::ResolveSettingsExport(cli, commands),
                        [&cli](const auto& exported) {
                            return varevor::RunSettingsExport(exported, cli.quiet);
                        });
    }
    if (commands.catalogShow->parsed()) {
        return Dispatch(varevor::ResolveCatalog(cli), varevor::RunCatalogShow);
    }
    if (commands.catalogClear->parsed()) {
        return Dispatch(varevor::ResolveCatalog(cli), varevor::RunCatalogClear);
    }
    if (commands.sort->parsed()) {
        return Dispatch(varevor::ResolveSort(cli, commands), varevor::RunSort);
    }
    return Dispatch(varevor::ResolveCopyAll(cli, commands), varevor::RunCopyAll);
}
