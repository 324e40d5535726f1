/*
 * Small file, path and process helpers shared by the tests. Failures come back as return values,
 * not as test failures, so the caller decides whether one matters. Relative names depend on the
 * current folder, which the test main sets before any test runs.
 */
#include "tests/support/test_support.h"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace qvtest {

// Defined here but filled in by the test main, so it is empty until main has set it.
std::string g_workDir;

std::string SourcePath(const std::string &relative) {
    return std::string(QV_SOURCE_DIR) + "/" + relative;
}

std::string BinaryPath(const std::string &relative) {
    return std::string(QV_BINARY_DIR) + "/" + relative;
}

int RunCommand(const std::string &command, std::string *output) {
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return -1;
    if (output)
        output->clear();
    char buf[4096];
    size_t n;
    // The pipe is read to its end even when no output is wanted, so that the command cannot stall
    // on a full pipe.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        if (output)
            output->append(buf, n);
    const int status = pclose(p);
    // A command ended by a signal has no exit status and also gives -1.
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string WorkDir() {
    return g_workDir;
}

bool WriteFile(const std::string &path, const std::string &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its result counts because
    // buffered bytes may only reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool ReadFile(const std::string &path, std::string *bytes) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // Cleared only once the file is open, so a file that cannot be opened leaves the caller's
    // string unchanged.
    bytes->clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes->append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::vector<std::string> ReadLines(const std::string &path) {
    std::string text;
    std::vector<std::string> lines;
    if (!ReadFile(path, &text))
        return lines;
    size_t start = 0;
    // Each line ends at a newline, so "a\n\nb" gives "a" and an empty line, and "b" is dropped.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool CopyBuiltGameFiles(const std::string &folder, const std::vector<std::string> &extensions) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto &entry : fs::directory_iterator(BinaryPath("game/" + folder), ec)) {
        const std::string ext = entry.path().extension().string();
        for (const std::string &wanted : extensions) {
            // The extension is compared whole and with its dot, so pass ".png", not "png".
            if (ext == wanted &&
                !fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string(),
                               fs::copy_options::overwrite_existing, ec)) {
                return false;
            }
        }
    }
    return !ec;
}

} // namespace qvtest
