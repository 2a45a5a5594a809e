#!/usr/bin/env python3
"""Writes the manual page and the bash completion from the program's own
--help, so that both say what the program takes and nothing else: the
options and commands come from each command's --help, the prose around
them from the manual page's template.

    packaging/cli_docs.py ENCORE TEMPLATE VERSION DATE MAN_OUT COMPLETION_OUT
"""
import re
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path

SECTIONS = ("Positionals:", "Options:", "Subcommands:")
DESCRIPTION_COLUMN = 30  # where CLI11 starts an entry's description


@dataclass
class Entry:
    names: list  # "-h", "--help"; a positional's one name
    value: str = ""  # what the option takes: PATH, N, FILE...
    choices: list = field(default_factory=list)
    text: str = ""


@dataclass
class Command:
    words: list  # ["save", "export"]; [] for the program itself
    summary: str = ""
    usage: str = ""
    positionals: list = field(default_factory=list)
    options: list = field(default_factory=list)
    subcommands: list = field(default_factory=list)  # Entry, the names and summaries
    footer: list = field(default_factory=list)
    children: list = field(default_factory=list)


def parse_entry(head: str, text: str, positional: bool) -> Entry:
    name, _, kind = head.partition(" ")
    if positional:
        return Entry([name], text=text)
    value, _, constraint = kind.partition(":")
    choices = constraint[1:-1].split(",") if constraint.startswith("{") else []
    return Entry(name.split(","), value=value, choices=choices, text=text)


def parse_help(words: list, text: str) -> Command:
    lines = text.rstrip("\n").split("\n")
    command = Command(words, summary=lines[0])
    section = None
    entries = []
    index = 1
    while index < len(lines):
        line = lines[index]
        if line.startswith("Usage: "):
            command.usage = line[len("Usage: ") :]
        elif line in SECTIONS:
            section = line
            entries = {
                "Positionals:": command.positionals,
                "Options:": command.options,
                "Subcommands:": command.subcommands,
            }[line]
        elif section and line.startswith(" " * DESCRIPTION_COLUMN) and entries:
            entries[-1].text = (entries[-1].text + " " + line.strip()).strip()
        elif section and line.startswith("  ") and line.strip():
            match = re.match(r"  (\S.*?)(?:\s{2,}(\S.*))?$", line)
            entries.append(parse_entry(match.group(1), match.group(2) or "", section == "Positionals:"))
        elif section and not line.strip():
            section = None
        elif line.strip() or command.footer:
            command.footer = lines[index:]
            break
        index += 1
    while command.footer and not command.footer[-1].strip():
        command.footer.pop()
    return command


def read_commands(program: str, words: list, parent_footer: list) -> Command:
    run = subprocess.run([program, *words, "--help"], capture_output=True, text=True, check=True)
    command = parse_help(words, run.stdout)
    if command.footer == parent_footer:
        command.footer = []  # CLI11 repeats the program's footer under its commands
    for sub in command.subcommands:
        inherited = command.footer or parent_footer
        command.children.append(read_commands(program, words + [sub.names[0]], inherited))
    return command


def every_command(command: Command):
    yield command
    for child in command.children:
        yield from every_command(child)


# The manual page.


def roff(text: str) -> str:
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def bold_words(words: list) -> str:
    return "\\fB" + roff(" ".join(words)) + "\\fR"


def option_lines(entry: Entry) -> list:
    names = ", ".join("\\fB" + roff(name) + "\\fR" for name in entry.names)
    if entry.value:
        names += " \\fI" + roff(entry.value) + "\\fR"
    text = entry.text
    if entry.choices and not all(choice in text for choice in entry.choices):
        text += " (one of: " + ", ".join(entry.choices) + ")"
    return [".TP", names, roff(text)]


def usage_line(command: Command) -> str:
    prog = ["encore", *command.words]
    rest = command.usage.split(" ")[len(prog) :]
    parts = ["\\fB" + roff(" ".join(prog)) + "\\fR"]
    for part in rest:
        bare = part.strip("[]")
        parts.append(part.replace(bare, "\\fI" + roff(bare) + "\\fR") if bare.isupper() else roff(part))
    return " ".join(parts)


def command_section(command: Command) -> list:
    summary = command.summary[:1].upper() + command.summary[1:] + "."
    lines = [".SS " + bold_words(["encore", *command.words]), roff(summary), ".PP", usage_line(command)]
    for entry in command.positionals:
        lines += [".TP", "\\fI" + roff(entry.names[0]) + "\\fR", roff(entry.text)]
    for entry in command.options:
        lines += option_lines(entry)
    return lines + footer_lines(command.footer)


def footer_lines(footer: list) -> list:
    """Prose as filled paragraphs; indented lines (a table of words) as they
    stand, since their columns mean something."""
    lines = []
    mode = None
    for line in footer:
        if not line.strip():
            if mode == "table":
                lines.append(".fi")
            mode = None
            continue
        wanted = "table" if line.startswith(" ") else "prose"
        if wanted != mode:
            if mode == "table":
                lines.append(".fi")
            lines += [".PP"] + ([".nf"] if wanted == "table" else [])
            mode = wanted
        lines.append(roff(line[2:] if wanted == "table" else line))
    if mode == "table":
        lines.append(".fi")
    return lines


def manual_page(root: Command, template: str, version: str, date: str) -> str:
    synopsis = []
    for command in every_command(root):
        if command.subcommands and command.words:
            continue  # `encore save` alone does nothing; its commands are listed
        synopsis += [usage_line(command), ".br"]
    options = []
    for entry in root.options:
        options += option_lines(entry)
    commands = []
    for command in every_command(root):
        if command.words and not command.subcommands:
            commands += command_section(command)
    page = template
    for key, value in {
        "@VERSION@": version,
        "@DATE@": date,
        "@SYNOPSIS@": "\n".join(synopsis[:-1]),
        "@OPTIONS@": "\n".join(options),
        "@COMMANDS@": "\n".join(commands),
    }.items():
        page = page.replace(key, value)
    return page


# The bash completion.


def key(command: Command) -> str:
    return " ".join(command.words)


def completion(root: Command) -> str:
    subcommands, options, values, files = [], [], [], []
    for command in every_command(root):
        where = key(command)
        if command.subcommands:
            words = " ".join(sub.names[0] for sub in command.subcommands)
            subcommands.append(f'        "{where}") echo "{words}" ;;')
        names = [name for entry in command.options for name in entry.names]
        options.append(f'        "{where}") echo "{" ".join(names)}" ;;')
        for entry in command.options:
            if not entry.value:
                continue
            if entry.choices:
                kind = "words " + " ".join(entry.choices)
            elif entry.value == "DIR":
                kind = "dir"
            elif entry.value in ("PATH", "FILE") or entry.value.startswith("FILE."):
                kind = "file"
            else:
                kind = "any"
            for name in entry.names:
                values.append(f'        "{where}|{name}") echo "{kind}" ;;')
        if command.positionals:
            files.append(f'        "{where}") return 0 ;;')
    return COMPLETION.format(
        subcommands="\n".join(subcommands),
        options="\n".join(options),
        values="\n".join(values),
        files="\n".join(files),
    )


COMPLETION = """\
# bash completion for encore, made from its --help     -*- shell-script -*-

_encore_subcommands()
{{
    case "$1" in
{subcommands}
    esac
}}

_encore_options()
{{
    case "$1" in
{options}
    esac
}}

# What the option $2 of the command $1 takes: file, dir, any, or
# "words A B..."; nothing for a flag.
_encore_value()
{{
    case "$1|$2" in
{values}
    esac
}}

# Whether the command $1 takes a file of its own.
_encore_takes_file()
{{
    case "$1" in
{files}
    esac
    return 1
}}

_encore()
{{
    local cur prev words cword
    _init_completion || return

    local command="" i word sub
    for ((i = 1; i < cword; i++)); do
        word=${{words[i]}}
        if [[ -n $(_encore_value "$command" "$word") ]]; then
            ((i++))
            continue
        fi
        for sub in $(_encore_subcommands "$command"); do
            if [[ $word == "$sub" ]]; then
                command=${{command:+$command }}$word
                break
            fi
        done
    done

    local kind
    kind=$(_encore_value "$command" "$prev")
    case $kind in
        file) _filedir; return ;;
        dir) _filedir -d; return ;;
        any) return ;;
        words\\ *) COMPREPLY=($(compgen -W "${{kind#words }}" -- "$cur")); return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_encore_options "$command")" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -W "$(_encore_subcommands "$command")" -- "$cur"))
    if _encore_takes_file "$command"; then
        _filedir
    fi
}} &&
    complete -F _encore encore

# ex: filetype=sh
"""


def main() -> int:
    if len(sys.argv) != 7:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program, template, version, date, man_out, completion_out = sys.argv[1:]
    root = read_commands(program, [], [])
    Path(man_out).write_text(manual_page(root, Path(template).read_text(), version, date))
    Path(completion_out).write_text(completion(root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
