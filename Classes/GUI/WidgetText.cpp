/*
 * Finds the widget's kind by trying a cast to each text class in turn; the first that fits takes
 * the text.
 */
#include "GUI/WidgetText.h"

#include "hostkit/ui/Texts.h"

void WidgetText::set(hostkit::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<hostkit::Text*>(node))
        t->setText(text);
    else if (auto* a = dynamic_cast<hostkit::AtlasText*>(node))
        a->setText(text);
    else if (auto* b = dynamic_cast<hostkit::BitmapText*>(node))
        b->setText(text);
}
