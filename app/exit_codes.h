#pragma once
// The program's exit codes, as `vuruz --help` lists them.
namespace vuruz {

enum ExitCode {
    EXIT_OK = 0,
    EXIT_CONTENT = 1,  // a scene, template, asset or session file has problems
    EXIT_USAGE = 2,    // bad command line, or a named file or folder does not exist
    EXIT_RUNTIME =
        3,  // no GL device, an output that cannot be written, a camera file that cannot be read
};

}  // namespace vuruz
