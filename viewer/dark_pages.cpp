// Pages shown dark, as the reader chooses in the pop-up menu: every document and frame of the
// book, the one on display at once and each one after it, with pictures kept as they are.
#include "viewer_window.h"

#include <QAction>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace paginor {

namespace {

constexpr char kDarkScriptName[] = "dark-pages";

// Turns the page's colours over and pictures back, in the document and its frames.
constexpr char kDarkPagesScript[] =
    "(function dark(w, on) {"
    "  var d = w.document, style = d.getElementById('paginor-dark-pages');"
    "  if (on && !style) {"
    "    style = d.createElement('style');"
    "    style.id = 'paginor-dark-pages';"
    "    style.textContent = 'html{filter:invert(1) hue-rotate(180deg);background:#fff}'"
    "      + 'img,video,picture,canvas,object,embed,iframe,frame{filter:invert(1) "
    "hue-rotate(180deg)}';"
    "    (d.head || d.documentElement).appendChild(style);"
    "  } else if (!on && style) {"
    "    style.remove();"
    "  }"
    "  for (var i = 0; i < w.frames.length; ++i) {"
    "    try { dark(w.frames[i], on); } catch (e) {}"
    "  }"
    "})";

} // namespace

void ViewerWindow::ConnectDarkPages() {
    darkPagesCommand_ = new QAction("Dark Pages", this);
    darkPagesCommand_->setObjectName("DarkPages1");
    darkPagesCommand_->setCheckable(true);
    fullMenu_->insertAction(menuCommands_[AboutCommand], darkPagesCommand_);
    fullMenu_->insertSeparator(menuCommands_[AboutCommand]);
    connect(darkPagesCommand_, &QAction::toggled, this, &ViewerWindow::ApplyDarkPages);
}

bool ViewerWindow::DarkPages() const {
    return darkPagesCommand_->isChecked();
}

void ViewerWindow::SetDarkPages(bool dark) {
    darkPagesCommand_->setChecked(dark);
}

void ViewerWindow::ApplyDarkPages(bool dark) {
    QWebEngineScriptCollection& scripts = pageView_->page()->scripts();
    for (const QWebEngineScript& script : scripts.find(kDarkScriptName))
        scripts.remove(script);
    const QString apply = QString(kDarkPagesScript) + (dark ? "(window, true)" : "(window, false)");
    // Documents loaded from now on take it as they are ready.
    if (dark) {
        QWebEngineScript script;
        script.setName(kDarkScriptName);
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(true);
        script.setSourceCode(apply);
        scripts.insert(script);
    }
    pageView_->page()->runJavaScript(apply, QWebEngineScript::ApplicationWorld);
    emit DarkPagesChanged(dark);
}

} // namespace paginor
