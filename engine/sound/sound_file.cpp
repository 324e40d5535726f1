/*
 * Picks a reader by the extension of a sound's name and gives the readers one way to open a disk
 * file, while the base Open and Read only fail, so a working reader overrides them.
 */
#include "engine/sound/sound_file.h"

#include <string>

#include "engine/platform/fs/file_system.h"
#include "engine/sound/ogg_file.h"
#include "engine/sound/wav_file.h"
#include "engine/util/strings.h"

int CFileSND::Open(const char *) {
    return 1;
}

uint32_t CFileSND::Read(void *, uint32_t, int) {
    return 0;
}

CFileSND *sndCreateSoundFile(const char *name) {
    if (!name)
        return nullptr;
    if (strHasExtension(name, "wav"))
        return new CFileWAV();
    if (strHasExtension(name, "ogg"))
        return new CFileOGG();
    return nullptr;
}

std::FILE *CFileSND::OpenDiskFile(const char *name) {
    // The reset comes first, so a failed open keeps nothing of an earlier file.
    m_dataSize = 0;
    m_position = 0;
    m_format = sWaveFormat{};
    m_fault = false;
    m_faultPosition = 0;
    if (!name)
        return nullptr;
    const std::string path = fsResolvePath(name);
    if (path.empty())
        return nullptr;
    return std::fopen(path.c_str(), "rb");
}
