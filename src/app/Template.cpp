/*
 * Makes views from a description that is parsed once and then shared by later views.
 */
#include "app/Template.h"

#include "app/Application.h"
#include "app/description/ViewSerializer.h"
#include "app/view/View.h"

namespace Kiv {

SharedXmlNode Template::GetDocument(const Application& application) {
  if (!document_) document_ = application.LoadDocument(path_);
  return document_;
}

RefPtr<View> Template::CreateView(Application& application, std::string_view name) {
  const SharedXmlNode document = GetDocument(application);
  RefPtr<View> view = document ? ViewSerializer::Create(application, document) : nullptr;
  // Set after building, so that it replaces a name the description may have given.
  if (view) view->SetName(name);
  return view;
}

}  // namespace Kiv
