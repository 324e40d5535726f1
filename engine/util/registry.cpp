/*
 * Holds the report function and the list of managed resources, whose device data is unloaded and
 * restored as a group. The list is singly linked and keeps the order of adding, which is also the
 * order of unloading and restoring. It owns its nodes but not the resources, so a resource must be
 * removed before it is destroyed.
 */
#include "engine/util/registry.h"

namespace {

void ReportToStderr(const char *line) {
    std::fprintf(stderr, "%s\n", line);
}

RegistryReportFn g_report = ReportToStderr;

} // namespace

void registrySetReport(RegistryReportFn report) {
    g_report = report ? report : ReportToStderr;
}

void registryReport(const char *format, const char *what) {
    char line[1024];
    // The format must take exactly one string; a line over 1023 characters is cut.
    std::snprintf(line, sizeof line, format, what ? what : "");
    g_report(line);
}

void gManagedResource::ToString(gHeapStr &out) const {
    out.Assign("Resiurce unidentified: pls override gManagedResource::ToString");
}

void gManagedResource::LoadIfNeeded() {
    if (!loaded)
        loaded = Load() != 0 ? 1 : 0;
}

void gManagedResource::UnloadIfLoaded() {
    if (loaded) {
        Unload();
        loaded = 0;
    }
}

gResman::~gResman() {
    DeleteAllResources();
}

// Doesn't look for duplicates: a resource added twice has two nodes, and Remove takes out only the
// first.
void gResman::Add(gManagedResource *resource) {
    Node *node = new Node{resource, nullptr};
    Node **at = &m_head;
    while (*at)
        at = &(*at)->next;
    *at = node;
}

void gResman::Remove(gManagedResource *resource) {
    for (Node **at = &m_head; *at; at = &(*at)->next) {
        if ((*at)->resource == resource) {
            Node *gone = *at;
            *at = gone->next;
            delete gone;
            return;
        }
    }
}

void gResman::UnloadAllResources(int report) {
    for (Node *n = m_head; n; n = n->next) {
        if (report) {
            gHeapStr text;
            n->resource->ToString(text);
            registryReport("gResman::UnloadAllResources resource left: %s", text.c_str());
        }
        n->resource->UnloadIfLoaded();
    }
}

void gResman::RestoreAllResources() {
    for (Node *n = m_head; n; n = n->next)
        n->resource->LoadIfNeeded();
}

void gResman::DeleteAllResources() {
    while (m_head) {
        Node *n = m_head;
        // Unlinked before the virtual calls, so a Remove of this resource from inside them can't
        // free the node in use.
        m_head = n->next;
        gHeapStr text;
        n->resource->ToString(text);
        registryReport("gResman::DeleteAllResources resource left: %s", text.c_str());
        n->resource->UnloadIfLoaded();
        delete n;
    }
}

int gResman::Count() const {
    int count = 0;
    for (Node *n = m_head; n; n = n->next)
        ++count;
    return count;
}

gResman &grResman() {
    static gResman list;
    return list;
}
