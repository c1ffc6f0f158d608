#include "platform/Shell.h"

// Kept apart from the Qt parts of the shell: GIO has a struct member named "signals",
// which Qt defines as a macro.
#include <gio/gio.h>

namespace tarnwick {

bool hasTextEditor()
{
    GAppInfo* app = g_app_info_get_default_for_type("text/plain", FALSE);
    if (app == nullptr)
        return false;
    g_object_unref(app);
    return true;
}

bool openInTextEditor(const std::string& path)
{
    GAppInfo* app = g_app_info_get_default_for_type("text/plain", FALSE);
    if (app == nullptr)
        return false;
    // A GFile list, not a command line: GIO hands the path to the program as one argument.
    GFile* file = g_file_new_for_path(path.c_str());
    GList* files = g_list_append(nullptr, file);
    GError* error = nullptr;
    const gboolean started = g_app_info_launch(app, files, nullptr, &error);
    if (error != nullptr)
        g_error_free(error);
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(app);
    return started != FALSE;
}

} // namespace tarnwick
