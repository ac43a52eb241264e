// Compiled with the include folders one library gives (CMakeLists.txt):
// KANTREL_LAYER 0 for core (and the sound library, which sees core's
// headers), 1 for editor. A layer's code reaches its own headers and those
// of the layers below; an include of a layer above must not compile.

#if !__has_include("core/settings/settingsstore.h")
#error "core's headers are out of reach"
#endif

#if KANTREL_LAYER >= 1 && !__has_include("editor/editorcontrol.h")
#error "the editor's headers are out of reach of the editor"
#endif

#if KANTREL_LAYER < 1 && __has_include("editor/editorcontrol.h")
#error "an editor header can be included below the editor"
#endif

#if __has_include("app/mainwindow/mainwindow.h")
#error "an app header can be included below the app"
#endif
