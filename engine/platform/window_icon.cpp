// The program's icon resources: pictures of the game folder in place of the
// icons an executable carries, loaded once and kept for the whole run.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/draw/png_file.h"
#include "engine/platform/platform.h"

namespace {

// The map owns the pictures and hands out plain pointers to them. Nothing is erased, so a handle
// stays valid for the rest of the run, also while more icons are added.
struct sIconTable {
    std::mutex lock;
    std::map<int, std::unique_ptr<sPlatIcon>> icons;
};

sIconTable &Icons() {
    static sIconTable table;
    return table;
}

} // namespace

void *platLoadIcon(int resource) {
    sIconTable &t = Icons();
    std::lock_guard<std::mutex> guard(t.lock);
    auto found = t.icons.find(resource);
    if (found != t.icons.end()) {
        return found->second.get();
    }
    // Resource 7, for example, reads "res/icon7.png".
    const std::string name = "res/icon" + std::to_string(resource) + ".png";
    auto icon = std::make_unique<sPlatIcon>();
    std::string error;
    if (!drawReadPng(name.c_str(), &icon->argb, &icon->width, &icon->height, &error) ||
        icon->width <= 0 || icon->height <= 0) {
        // A failed picture is not entered in the map, so the next request for the same number
        // reads the file and logs again.
        platLog(("window icon " + name + ": " + (error.empty() ? "no picture" : error)).c_str());
        return nullptr;
    }
    sPlatIcon *handle = icon.get();
    t.icons.emplace(resource, std::move(icon));
    return handle;
}

const sPlatIcon *platFindIcon(const void *handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    sIconTable &t = Icons();
    std::lock_guard<std::mutex> guard(t.lock);
    // The handle is compared with the stored pointers and not followed, so a foreign pointer gives
    // null.
    for (const auto &entry : t.icons) {
        if (entry.second.get() == handle) {
            return entry.second.get();
        }
    }
    return nullptr;
}
