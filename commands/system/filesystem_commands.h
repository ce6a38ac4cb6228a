// The file-system commands: listings (ls, glob), tests (is_file, is_dir),
// folders (md/mkdir, mkdirs, rmdir, cd/chdir, getcwd/pwd), copying, moving,
// renaming and deleting (copyfile, movefile, ren, unlink), temporary names
// (mktemp), drives (diskfree, disktype, diskstat), path texts (addslash,
// normal_path) and shortcut targets (link_to_path).
#pragma once

#include "interp/yarel_records.h"

// Handlers that the `file` command of the stream commands forwards to
// (file delete/unlink, isdirectory, isfile, mkdir, normal_path, rename).
int yarelCommandUnlink(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsDir(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandIsFile(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandMkdir(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandNormalPath(yarelInterp* interp, int argc, char** argv, void* privdata);
int yarelCommandRen(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelFilesystemCommands[];
