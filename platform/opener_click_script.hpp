#pragma once

#include <string_view>

namespace veltrane::platform::opener {

// The link opener's page script. A click that the page has not cancelled, made with the
// primary button and without Meta or Alt, on a link meant for a new tab (target "_blank", or
// Ctrl or Shift held) to a web, mail or telephone address is cancelled in the page and sent to
// the opener's open command through the page bridge, when the bridge is there.
inline constexpr std::string_view click_script = R"js(
(function () {
  var protocols = ['http:', 'https:', 'mailto:', 'tel:'];
  function nearestLink(event) {
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) return node;
    }
    return null;
  }
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var link = nearestLink(event);
    if (!link || !link.hasAttribute('href')) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    if (protocols.indexOf(link.protocol) < 0) return;
    event.preventDefault();
    var bridge = window.__VELTRANE__;
    if (bridge && typeof bridge.invoke === 'function') {
      Promise.resolve()
        .then(function () { return bridge.invoke('plugin:opener|open_url', { url: link.href }); })
        .catch(function () {});
    }
  });
})();
)js";

}  // namespace veltrane::platform::opener
