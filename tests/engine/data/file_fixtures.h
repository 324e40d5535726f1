// Small builders of pack archives and compressed data files for the tests of
// the file layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace qvtest {

struct PackRecord {
    std::string name; // written as given, followed by its zero byte
    std::string data;
    int64_t declaredSize = -1; // the size field; -1: the data's length
};

// The bytes of a pack: version byte, then each record with the pad byte of
// version 2 and later.
inline std::string BuildPack(int version, const std::vector<PackRecord> &records) {
    std::string out(1, static_cast<char>(version));
    for (const PackRecord &r : records) {
        const uint32_t size =
            static_cast<uint32_t>(r.declaredSize >= 0 ? r.declaredSize : int64_t(r.data.size()));
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
        }
        out += r.name;
        out.push_back('\0');
        if (version >= 2 && (out.size() & 1) != 0) {
            out.push_back('\0');
        }
        out += r.data;
    }
    return out;
}

// A compressed data file: 8 bytes not read, the stated size in the 8 bytes
// that follow, then the zlib stream of data.
inline std::string BuildCompressed(const std::string &data, const std::string &statedSize) {
    std::string header = "QVZ1\0\0\0\0";
    header.resize(8);
    std::string size = statedSize;
    size.resize(8, ' ');
    uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef *>(data.data()), static_cast<uLong>(data.size()), 9);
    packed.resize(packedSize);
    return header + size + packed;
}

inline std::string BuildCompressed(const std::string &data) {
    return BuildCompressed(data, std::to_string(data.size()));
}

} // namespace qvtest

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/platform/fs/atomic_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvtest {

// Every test of the file layer starts from nothing: a fresh folder of its own
// as the current folder (so tests also run one after another in a process),
// no pack open, no ini cached, no folders computed, a new error log.
class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        here_ = WorkDir() + "/" + info->test_suite_name() + "." + info->name();
        ASSERT_EQ(0, mkdir(here_.c_str(), 0755));
        ASSERT_EQ(0, chdir(here_.c_str()));
        Forget();
    }
    void TearDown() override {
        Forget();
        ASSERT_EQ(0, chdir(WorkDir().c_str()));
    }
    static void Forget() {
        filePackClose();
        iniUnloadAll();
        fileResetPaths();
        fsClearInjectedFailures();
        errLogReset();
    }
    const std::string &Here() const { return here_; }

    // What the error log of this test holds so far.
    static std::string Log() {
        std::string bytes;
        ReadFile("gerr.log", &bytes);
        return bytes;
    }

    // fileLoad as a string; "<none>" when it gives nothing. Checks the 0 byte
    // after the data and gives the block back.
    static std::string Load(const sFilePath &path) {
        const void *block = nullptr;
        const int n = fileLoad(path, &block);
        if (n == 0) {
            EXPECT_EQ(nullptr, block);
            return "<none>";
        }
        EXPECT_NE(nullptr, block);
        EXPECT_EQ(0, static_cast<const char *>(block)[n]) << "no 0 byte after the data";
        std::string s(static_cast<const char *>(block), static_cast<size_t>(n));
        fileFree(block);
        return s;
    }

private:
    std::string here_;
};

} // namespace qvtest
