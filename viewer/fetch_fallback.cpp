#include "fetch_fallback.h"

#include "book_scheme.h"

namespace paginor {

namespace {

constexpr char kFetchFallback[] = R"js((function () {
  'use strict';
  const pageFetch = window.fetch;
  if (typeof pageFetch !== 'function')
    return;
  function addressOf(input) {
    return input instanceof Request ? input.url : String(input);
  }
  window.fetch = function (input, init) {
    let address;
    try {
      address = new URL(addressOf(input), document.baseURI);
    } catch (error) {
      return pageFetch.apply(this, arguments);
    }
    if (address.protocol !== '%1:')
      return pageFetch.apply(this, arguments);
    const method = ((init && init.method) || (input instanceof Request && input.method) ||
                    'GET').toUpperCase();
    return new Promise(function (resolve, reject) {
      const request = new XMLHttpRequest();
      request.open(method, address.href);
      request.responseType = 'arraybuffer';
      request.onload = function () {
        const status = request.status || 200;
        const bodiless = method === 'HEAD' || [204, 205, 304].includes(status);
        const type = request.getResponseHeader('Content-Type');
        resolve(new Response(bodiless ? null : request.response, {
          status: status,
          statusText: request.statusText,
          headers: type ? {'Content-Type': type} : {},
        }));
      };
      request.onerror = request.onabort = function () {
        reject(new TypeError('Failed to fetch'));
      };
      request.send(init && init.body !== undefined ? init.body : null);
    });
  };
})();)js";

} // namespace

QWebEngineScript FetchFallbackScript() {
    QWebEngineScript script;
    script.setName(QStringLiteral("paginor-fetch-fallback"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(kFetchFallback).arg(BookScheme));
    return script;
}

} // namespace paginor
