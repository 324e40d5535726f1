// pack: writes and lists pack archives.
//
//   pack build FOLDER OUT [--version 1|2] [--prefix P]
//       writes a pack of every file under FOLDER, named by its path relative
//       to FOLDER with '/' separators (P put in front), in byte order of the
//       names; version 2 unless told otherwise.
//   pack list FILE
//       prints one line per entry as the engine reads the pack: its name, a
//       blank, its size. Exits 1 when the pack cannot be opened or is damaged.

#include "engine/data/error_log.h"
#include "engine/data/files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts the prefix but not the terminating zero, so a stored name takes at most 255 bytes.
constexpr size_t kMaxName = 254;

int Usage() {
    std::fprintf(stderr, "usage: pack build FOLDER OUT [--version 1|2] [--prefix P]\n"
                         "       pack list FILE\n");
    return 2;
}

// Changes only the ASCII letters A to Z; all other bytes, such as those of a UTF-8 letter, stay as
// they are whatever the locale.
std::string Lower(std::string s) {
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

// Pairs the name stored in the pack with the path the file is read from; the two differ by the
// folder and the prefix.
struct sInput {
    std::string name;
    fs::path path;
};

// Writes all n bytes or returns false, and moves the offset only after a full write, because Build
// takes its padding from that offset. Zero bytes succeed without a call to fileWrite. The count
// must fit an int, which Build's size and name limits ensure.
bool Put(gFile *out, const void *data, size_t n, long long *offset) {
    if (n == 0) {
        return true;
    }
    if (fileWrite(out, data, static_cast<int>(n)) != static_cast<int>(n)) {
        return false;
    }
    *offset += static_cast<long long>(n);
    return true;
}

// Works in two passes: it first collects, checks and sorts the inputs, then writes them. The
// output is not opened until the first pass succeeds, so a bad name or link leaves an existing
// pack untouched. Returns the exit status, 0 or 1.
int Build(const std::string &folder, const std::string &outName, int version,
          const std::string &prefix) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "pack: %s is not a folder\n", folder.c_str());
        return 1;
    }
    // The output may not exist yet, so the weak form is used; it resolves the part of the path
    // that does exist.
    const fs::path outPath = fs::weakly_canonical(outName, ec);
    const fs::path root = fs::canonical(folder, ec);
    std::vector<sInput> inputs;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        // Resolves links, so that both the output check and the link check below compare real
        // locations.
        const fs::path real = fs::weakly_canonical(it->path(), ec);
        if (real == outPath) {
            continue; // the pack being written inside its own folder
        }
        // The prefix is joined as plain text with no separator: "data/" and a.txt give data/a.txt,
        // while "data" gives dataa.txt.
        std::string name = prefix + it->path().lexically_relative(folder).generic_string();
        // A link may name another file of the folder, never one outside it.
        const fs::path inside = real.lexically_relative(root);
        // With the root /a/data, a link to /a/other/x becomes ../other/x and is refused, while one
        // to /a/data/sub/x becomes sub/x and passes.
        if (it->is_symlink(ec) &&
            (inside.empty() || inside.begin()->string() == ".." || inside.is_absolute())) {
            std::fprintf(stderr, "pack: %s is a link that leaves the folder\n", name.c_str());
            return 1;
        }
        if (name.size() > kMaxName) {
            std::fprintf(stderr, "pack: name longer than %zu bytes: %s\n", kMaxName, name.c_str());
            return 1;
        }
        if (name.find('\\') != std::string::npos) {
            std::fprintf(stderr,
                         "pack: warning: %s holds \"\\\", which the engine reads as a folder "
                         "separator\n",
                         name.c_str());
        }
        inputs.push_back(sInput{name, it->path()});
    }
    // An iteration error ends the loop just as the last entry does, so it has to be told apart
    // here.
    if (ec) {
        std::fprintf(stderr, "pack: cannot read %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    // Directory iteration has no fixed order; sorting makes the entry order depend on the names
    // alone.
    std::sort(inputs.begin(), inputs.end(),
              [](const sInput &a, const sInput &b) { return a.name < b.name; });
    for (size_t i = 1; i < inputs.size(); ++i) {
        if (Lower(inputs[i].name) == Lower(inputs[i - 1].name)) {
            std::fprintf(stderr, "pack: %s and %s differ in case only; the engine reads %s\n",
                         inputs[i - 1].name.c_str(), inputs[i].name.c_str(),
                         inputs[i - 1].name.c_str());
        }
    }

    gFile *out = fileOpenReplace(outName.c_str());
    if (out == nullptr) {
        std::fprintf(stderr, "pack: cannot write %s\n", outName.c_str());
        return 1;
    }
    // Counts the bytes written from the start of the pack, the version byte included.
    long long offset = 0;
    const unsigned char versionByte = static_cast<unsigned char>(version);
    bool ok = Put(out, &versionByte, 1, &offset);
    std::vector<char> data;
    for (const sInput &in : inputs) {
        // The size is checked before anything is read: an entry holds at most
        // what an int can count.
        const std::uintmax_t declared = fs::file_size(in.path, ec);
        if (ec || declared > 0x7FFFFFFEu) {
            std::fprintf(stderr, ec ? "pack: cannot read %s\n" : "pack: %s is too large\n",
                         in.path.c_str());
            ok = false;
            break;
        }
        if (declared == 0) {
            std::fprintf(stderr, "pack: warning: %s is empty; the engine reads it as missing\n",
                         in.name.c_str());
        }
        std::ifstream file(in.path, std::ios::binary);
        data.resize(static_cast<size_t>(declared));
        file.read(data.data(), static_cast<std::streamsize>(data.size()));
        // A file that shrank since its size was taken fails the read; one that grew still has a
        // byte to peek at. Either would disagree with the declared size.
        if (!file || file.peek() != std::char_traits<char>::eof()) {
            std::fprintf(stderr, "pack: cannot read %s whole\n", in.path.c_str());
            ok = false;
            break;
        }
        const uint32_t size = static_cast<uint32_t>(data.size());
        // Lowest byte first, independent of the host: 300 is stored as 2C 01 00 00.
        const unsigned char sizeBytes[4] = {static_cast<unsigned char>(size & 0xFF),
                                            static_cast<unsigned char>(size >> 8 & 0xFF),
                                            static_cast<unsigned char>(size >> 16 & 0xFF),
                                            static_cast<unsigned char>(size >> 24 & 0xFF)};
        const unsigned char zero = 0;
        // The extra byte is the string's own terminating zero, which ends the name in the pack.
        ok = ok && Put(out, sizeBytes, 4, &offset) &&
             Put(out, in.name.c_str(), in.name.size() + 1, &offset);
        // Version 2 starts each entry's data at an even offset. For a first entry a.txt, 1 + 4 + 6
        // bytes give 11, so one zero is added and the data starts at 12.
        if (ok && version >= 2 && (offset & 1) != 0) {
            ok = Put(out, &zero, 1, &offset);
        }
        ok = ok && Put(out, data.data(), data.size(), &offset);
        if (!ok) {
            break;
        }
    }
    if (!ok) {
        fileClose(out); // abandons the new pack; an old one stays
        std::fprintf(stderr, "pack: writing %s failed\n", outName.c_str());
        return 1;
    }
    // Reached only when every entry was written whole.
    if (!fileCommitReplace(out)) {
        std::fprintf(stderr, "pack: cannot save %s\n", outName.c_str());
        return 1;
    }
    return 0;
}

// Tells three results of filePackOpen apart: zero means no pack, a negative value a damaged one
// whose earlier entries can still be listed, and any other value a good one.
int List(const std::string &name) {
    const int opened = filePackOpen(name.c_str());
    if (opened == 0) {
        std::fprintf(stderr, "pack: cannot open %s\n", name.c_str());
        return 1;
    }
    for (int i = 0; i < filePackGetEntryCount(); ++i) {
        std::printf("%s %d\n", filePackGetEntryName(i), filePackGetEntrySize(i));
    }
    filePackClose();
    if (opened < 0) {
        std::fprintf(stderr,
                     "pack: %s is damaged; the entries above were read before the "
                     "damage (details in gerr.log)\n",
                     name.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // The engine's messages are the tool's errors: on the standard error.
    errLogSetSink(errLogToStderr);
    if (argc < 3) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command == "list" && argc == 3) {
        return List(argv[2]);
    }
    if (command != "build" || argc < 4) {
        return Usage();
    }
    int version = 2;
    std::string prefix;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        // An option given last, without its value, fails this test and ends in the usage message.
        if (option == "--version" && i + 1 < argc) {
            const std::string value = argv[++i];
            // Only the exact one-character strings pass, so subtracting '0' below yields 1 or 2.
            if (value != "1" && value != "2") {
                return Usage();
            }
            version = value[0] - '0';
        } else if (option == "--prefix" && i + 1 < argc) {
            prefix = argv[++i];
        } else {
            return Usage();
        }
    }
    return Build(argv[2], argv[3], version, prefix);
}
