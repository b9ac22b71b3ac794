#pragma once

// What a test can ask of the stand-in WebView2 runtime (EmbeddedBrowserWebView.dll built from this
// folder). The stand-in implements the runtime's interfaces as this program declares them, records
// every call the program makes, and raises the runtime's events when a test asks. Completions go to
// the message loop of the thread that made the call, as the real runtime's do. Views are numbered
// in the order their controllers were created, from 0.

#include <windows.h>

extern "C" {

// Every call recorded so far, one per line (UTF-8), copied into `buffer`; answers the length the
// whole record needs. A record line is the method's name followed by what it was given.
using StandInRecordFunction = size_t (*)(char* buffer, size_t capacity);
// Forgets what was recorded.
using StandInClearFunction = void (*)();
// While held, a navigation stops after its document request, before its document is created.
using StandInHoldNavigationsFunction = void (*)(BOOL hold);
// Raises WebMessageReceived in view `view` as if the document of `source` had posted `json`.
using StandInWebMessageFunction = HRESULT (*)(int view, const wchar_t* source, const wchar_t* json);
// Starts a navigation of the top-level document (frame false) or of a frame; answers whether the
// program cancelled it. An accepted top-level navigation goes on like one the program started.
using StandInNavigateFunction = BOOL (*)(int view, const wchar_t* uri, BOOL frame);
// Raises NewWindowRequested; answers whether the program handled it (no window is then opened).
using StandInNewWindowFunction = BOOL (*)(int view, const wchar_t* uri);
// Raises WebResourceRequested for `uri`; answers the response's status (0 for none) and copies its
// headers and length.
using StandInRequestFunction = int (*)(int view, const wchar_t* uri, wchar_t* headers,
                                       size_t headers_capacity, size_t* content_length);
// The controller's visibility and bounds as the program last set them.
using StandInViewStateFunction = HRESULT (*)(int view, BOOL* visible, RECT* bounds);
}
