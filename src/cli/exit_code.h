#pragma once

// What qdm-cli tells the shell that ran it.
enum class ExitCode : int
{
    Success = 0,
    Failure = 1,       // the radio, the port, a file or standard output failed;
                       // also diff: the images differ
    Usage = 2,         // the command line (or a value on it) was refused; nothing was written
    Mismatch = 3,      // the radio was written but reads back differently
    Interrupted = 130, // SIGINT or SIGTERM, as a shell reports a command stopped by Ctrl-C
};

// diff reports a difference the way diff(1) does.
constexpr ExitCode Differ = ExitCode::Failure;
