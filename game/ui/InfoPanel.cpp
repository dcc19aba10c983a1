/*
 * Fills a dialog from parallel lists and opens it, choosing the text list by platform at each
 * Show. Opening and closing switch the component's own object.
 */
#include "game/ui/InfoPanel.h"

#include "platform/core/app_settings.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

ENGINE_REGISTER_COMPONENT(InfoPanel);

void InfoPanel::describe(engine::ClassBuilder<InfoPanel>& c) {
  c.field("title", &InfoPanel::title);
  c.field("text", &InfoPanel::text);
  c.field("titles", &InfoPanel::titles);
  c.field("touchTexts", &InfoPanel::touchTexts);
  c.field("desktopTexts", &InfoPanel::desktopTexts);
  c.op("Show", &InfoPanel::Show);
  c.op("Close", &InfoPanel::Close);
}

void InfoPanel::Show(int entry) {
  const bool phone = engine().service<engine::AppSettings>().is_phone();
  const std::vector<std::string>& texts = phone ? touchTexts : desktopTexts;
  // The text decides whether the dialog opens; returning here leaves the title, the text and the
  // visibility untouched.
  if (entry < 0 || entry >= static_cast<int>(texts.size()) || texts[entry].empty()) return;
  if (engine::Text* t = text.get()) t->set_text(texts[entry]);
  // The title list may be shorter than the texts: a missing title is blanked so the previous
  // entry's does not remain.
  if (engine::Text* t = title.get())
    t->set_text(entry < static_cast<int>(titles.size()) ? titles[entry] : std::string());
  game_object().set_active(true);
}

void InfoPanel::Close() {
  game_object().set_active(false);
}
