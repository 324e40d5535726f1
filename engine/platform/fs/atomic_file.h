// Atomic replacement of a file: the new content is written into a temporary
// file beside the target, flushed to the disk and renamed over the target, so
// that at any moment the target holds either its old content or the new one
// whole. A failure-injection seam lets tests make each step fail.
#pragma once

#include <cstddef>
#include <string>

// The steps of a replacement, in order.
enum eFsStep {
    kFsStepOpen = 0,   // creating the temporary file
    kFsStepWrite = 1,  // each write into it
    kFsStepFlush = 2,  // flushing it to the disk (fsync)
    kFsStepClose = 3,  // closing it
    kFsStepRename = 4, // renaming it over the target
    kFsStepCount = 5,
};

// One replacement in progress.
struct sFsReplace {
    int fd = -1;
    bool failed = false; // a write failed: the commit will fail
    std::string target;  // the file to replace
    std::string temp;    // the temporary file beside it
};

// Creates the temporary file beside target (same folder, so the rename stays
// on one file system). 1 on success; 0 and nothing created on failure.
int fsReplaceBegin(sFsReplace *replace, const std::string &target);

// Writes all n bytes into the temporary file: 1, or 0 (and the replacement is
// marked failed) when a write fails.
int fsReplaceWrite(sFsReplace *replace, const void *data, size_t n);

// Flushes, closes and renames over the target: 1 when every step succeeded.
// On any failure the temporary file is removed and the target is untouched.
// The replacement is finished either way.
int fsReplaceCommit(sFsReplace *replace);

// Abandons the replacement: closes and removes the temporary file.
void fsReplaceAbort(sFsReplace *replace);

// The whole replacement of target by n bytes in one call: 1 on success.
int fsReplaceFile(const std::string &target, const void *data, size_t n);

// ---- test seam ----
// Makes the given step fail once, after it has succeeded `skip` more times
// (skip 0: the next time). A failing write first writes half of its bytes, as
// a disk that fills up would. Each step has one pending failure at most.
void fsInjectFailure(eFsStep step, int skip);
// Removes every pending failure.
void fsClearInjectedFailures();
