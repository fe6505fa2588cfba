// The page's template (pagina.html.mustache), built into the program so
// that a page never depends on a file that may be missing.
#pragma once

namespace page {

extern const char* const kPageTemplate;

}  // namespace page
