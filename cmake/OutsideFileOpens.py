#!/usr/bin/env python3
"""Keeps plain opens of files from outside out of the back end (cli/ and platform/).

Every file that reaches the back end from outside (a device's, a backup's, a package's, a work file that
another user could reach) is opened by platform::openOutsideFile and its siblings (platform/
OutsideFiles.cpp): one open that never follows a last link and never waits, and every check made on the
descriptor it gave. Their one sibling that follows a last link, openUserFile, does so only for a file the
user named on the PC (the back end's log) and judges the same way what the link leads to. An open by name anywhere else (open, openat, fopen, a stream, shm_open, minizip's own
opener, tinyxml2's LoadFile and SaveFile) would bring back a check of a path followed by an open of the
same name, or an open that waits on a FIFO for good. Each such call that remains is listed in ALLOWED
below with the reason it is not a file from outside; an entry that no longer matches anything fails too,
so the list stays true. Opens of folders with O_DIRECTORY are among them: they refuse anything but a folder
before they open it (opendir, which is one, is not looked at).

Usage: OutsideFileOpens.py [ROOT]   (ROOT defaults to the repository this script lies in)
Exit code 0 when every open is the one function or allowed, 1 otherwise (each one on a line of its own).
"""

import os
import re
import sys

import SourceTreeCheck

FOLDERS = ("cli", "platform")

# Calls that open a file by name. "open(" counts as the system's open where it is called ("::open(", or
# a bare call in an expression), not as a member function of that name (channel.open(), a declaration
# "int open();", the definition "bool open(const std::string& native").
PATTERNS = [
    ("open", re.compile(r"(?:^|[^\w.>:])::open\s*\(|(?:[=(,!]|\breturn)\s*open\s*\(")),
    ("openat", re.compile(r"\bopenat\s*\(")),
    ("fopen", re.compile(r"\b(?:std::)?f(?:re)?open\s*\(")),
    ("stream", re.compile(r"\b(?:std::)?[io]?fstream\b")),
    ("shm_open", re.compile(r"\bshm_open\s*\(")),
    ("creat", re.compile(r"\bcreat\s*\(")),
    ("minizip", re.compile(r"\bunzOpen(?:64|2|2_64)?\s*\(")),
    ("tinyxml2", re.compile(r"\b(?:LoadFile|SaveFile)\s*\(")),
    ("boost", re.compile(r"\b(?:shared_memory_object|file_mapping|basic_[io]?fstream)\b")),
]

# (file, text on the line, reason). The text picks the one call the reason is about.
ALLOWED = [
    ("platform/OutsideFiles.cpp", "::openat(folder, name, flags",
     "the one open of files from outside"),
    ("platform/OutsideFiles.cpp", "::shm_open(objectName.c_str()",
     "the one open of files from outside, for the named segment"),
    ("cli/core/File_platformIndependent.cpp", "O_RDONLY | O_DIRECTORY",
     "a folder to list: O_DIRECTORY refuses anything else before it opens"),
    ("platform/Files.cpp", "O_RDONLY | O_DIRECTORY",
     "a folder to lock or to flush: O_DIRECTORY refuses anything else before it opens"),
    ("platform/FolderWalk.cpp", "O_PATH | O_DIRECTORY",
     "a folder on the way to an entry below a root: O_DIRECTORY refuses anything else before it opens"),
    ("platform/Entries.cpp", "O_RDONLY | O_DIRECTORY",
     "a folder to empty before its removal, or a storage's or a simulated drive's root folder to empty: "
     "O_DIRECTORY refuses anything else before it opens"),
    ("platform/Entries.cpp", "O_PATH | O_DIRECTORY | O_CLOEXEC",
     "the folder that holds an entry, to tell a mount's root: O_PATH reads nothing, O_DIRECTORY refuses "
     "anything but a folder"),
    ("platform/Entries.cpp", "O_PATH | O_CLOEXEC | (throughLink",
     "an entry held only to tell whether it is a mount's root: O_PATH neither reads nor waits on a FIFO"),
    ("platform/Entries.cpp", "std::fopen(file, \"re\")",
     "/proc/self/fdinfo, the system's own account of a descriptor the program holds"),
    ("cli/core/StatusXml.cpp", "::open(m_abortNativeSeen",
     "the abort request's folder, held to look for the request: opened O_PATH | O_DIRECTORY, it is "
     "never read and is a folder or nothing"),
    ("platform/Processes.cpp", "::openat(::dirfd(proc), pid.c_str(), O_PATH | O_DIRECTORY",
     "a process's folder under /proc, the system's own account of it: O_PATH reads nothing"),
    ("platform/Processes.cpp", "::openat(process, \"fd\", O_RDONLY | O_DIRECTORY",
     "the folder of a process's descriptors under /proc, to list: O_DIRECTORY refuses anything else"),
    ("platform/Processes.cpp", "::openat(process, \"fdinfo\", O_PATH | O_DIRECTORY",
     "the folder of a process's descriptor accounts under /proc: O_PATH reads nothing"),
    ("platform/Processes.cpp", "::openat(infos, name, O_RDONLY",
     "/proc/<pid>/fdinfo, the system's own account of a process's descriptor"),
    ("platform/Processes.cpp", "::openat(process, \"maps\", O_RDONLY",
     "/proc/<pid>/maps, the system's own account of a process's memory"),
    ("platform/Volumes.cpp", "O_RDONLY | O_DIRECTORY | O_CLOEXEC",
     "a storage's root folder, to ask its file system's geometry: O_DIRECTORY refuses anything else "
     "before it opens"),
    ("platform/Mounts.cpp", "::open(kKernelTable",
     "the kernel's mount table under /proc, not a file from outside"),
    ("platform/PathText.cpp", "#include <fstream>", "for the two readers below"),
    ("platform/PathText.cpp", "std::ifstream in(path, std::ios::binary)",
     "readFile: attributes of /sys and /proc, the system's own files"),
    ("platform/PathText.cpp", "std::ifstream in(path);",
     "readLine: attributes of /sys and /proc, the system's own files"),
    ("platform/System.cpp", "document.LoadFile(file.c_str())",
     "registry.xml, the installer's values beside the program"),
    ("platform/LinuxVolumes.cpp", "document.LoadFile(file.c_str())",
     "driveletters.xml in the user's own settings folder"),
    ("platform/Simulation.cpp", "document.LoadFile(file.c_str())",
     "the simulated machine a tester names (LORIX_PLATFORM)"),
    ("platform/Simulation.cpp", "document.SaveFile(temporary.c_str())",
     "the simulated machine's state beside its file"),
    ("platform/SimulationState.cpp", "document.LoadFile(file.c_str())",
     "the simulated machine's state beside its file"),
    ("platform/Format.cpp", "std::fopen(probe.c_str()",
     "a probe beside the simulated machine's state before a simulated format"),
    ("cli/install/ZipFileReader.cpp", "unzOpen2_64(nativePath.c_str(), &table)",
     "minizip with the reader of its own, whose open is the one function"),
    ("cli/install/ZipFileReader.cpp", "unzOpen2_64(nativePath.c_str(), &standIn)",
     "a test's stand-in reader"),
    ("cli/install/ZipMemoryArchive.cpp", 'unzOpen2("memory", &table)',
     "an archive held in memory"),
]

COMMENT = re.compile(r"^\s*//")


def check(root):
    faults = []
    used = set()
    for relative in SourceTreeCheck.source_files(root, FOLDERS):
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                if COMMENT.match(line):
                    continue
                code = line.split("//", 1)[0] if "://" not in line else line
                for kind, pattern in PATTERNS:
                    if not pattern.search(code):
                        continue
                    allowed = [i for i, (file, text, _) in enumerate(ALLOWED)
                               if file == relative and text in line]
                    if allowed:
                        used.update(allowed)
                    else:
                        faults.append(f"{relative}:{number}: {kind} of a file by name; open files from "
                                      f"outside with platform::openOutsideFile: {line.strip()}")
    for index, (file, text, reason) in enumerate(ALLOWED):
        if index not in used:
            faults.append(f"ALLOWED entry matches nothing any more ({file}: {text!r}, {reason}): remove it")
    return faults


if __name__ == "__main__":
    sys.exit(SourceTreeCheck.main(sys.argv, check, "open(s) of files by name in the back end outside the allowed places"))
