// Chromium, as Qt 6.4 carries it, lets no page fetch() from a scheme of the application's own, so
// a book page's fetch() of its own files fails where XMLHttpRequest succeeds (documentation built
// with Sphinx loads its search results' summaries that way). This script, run in every page
// before the page's own, answers such a fetch() by XMLHttpRequest, under the same origin rules.
#pragma once

#include <QWebEngineScript>

namespace paginor {

QWebEngineScript FetchFallbackScript();

} // namespace paginor
