/*
 * Hands a body to the HTTP library through a content provider instead of as a plain string.
 */
#include "local_api/plain_content.h"

#include <memory>

namespace kovrel {

void set_plain_content(httplib::Response& res, std::string body, const std::string& content_type) {
  if (body.empty()) return res.set_content(body, content_type);  // nothing to compress
  // The provider runs after this function has returned, so its lambda shares ownership of the
  // text.
  auto text = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(text->size(), content_type,
                           [text](size_t offset, size_t length, httplib::DataSink& sink) {
                             return sink.write(text->data() + offset, length);
                           });
}

}  // namespace kovrel
