// Text fields on GTK labels and entries.

#include "pdeframework/controls/gtk/gtk-text-field.h"

#include "pdeframework/host/unicode-text.h"

namespace qv {

namespace {

// The style classes that make a static text gray or black.
constexpr const char* kGrayClass = "qv-gray";
constexpr const char* kBlackClass = "qv-black";

// The UTF-16 length of the first `characters` code points of a UTF-8 text.
std::size_t UnitsBefore(std::string_view text, int characters) {
  std::size_t units = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < characters && p < end; ++i) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    units += c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) && c > 0xFFFF ? 2 : 1;
    p = g_utf8_find_next_char(p, end);
    if (p == nullptr) {
      break;
    }
  }
  return units;
}

// The number of code points that take `units` UTF-16 units from the start
// (a unit inside a surrogate pair counts the whole character).
int CharactersBefore(std::string_view text, std::size_t units) {
  int characters = 0;
  std::size_t counted = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (counted < units && p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    counted +=
        c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2) && c > 0xFFFF ? 2 : 1;
    ++characters;
    p = g_utf8_find_next_char(p, end);
    if (p == nullptr) {
      break;
    }
  }
  return characters;
}

// The text with bytes that are not UTF-8 replaced, as GTK takes only UTF-8.
std::string ValidUTF8(std::string_view text) {
  return IsValidUTF8(text) ? std::string(text) : FromUTF16(ToUTF16(text));
}

}  // namespace

// A static text.
GtkTextField::GtkTextField(std::string name, GtkLabel* label,
                           std::shared_ptr<MnemonicLetters> letters)
    : TextField(std::move(name)),
      GtkWidgetLink(GTK_WIDGET(label)),
      kind_(ControlKind::StaticText),
      letters_(std::move(letters)) {
  const char* shown = gtk_label_get_text(label);
  setStringValue(shown != nullptr ? shown : "");
  ReadStates(*this, widget());
}

// An entry field.
GtkTextField::GtkTextField(std::string name, GtkEntry* entry, bool secure)
    : TextField(std::move(name)),
      GtkWidgetLink(GTK_WIDGET(entry)),
      kind_(secure ? ControlKind::SecureTextField : ControlKind::TextField) {
  if (secure) {
    gtk_entry_set_visibility(entry, FALSE);
    gtk_entry_set_input_purpose(entry, GTK_INPUT_PURPOSE_PASSWORD);
  }
  ReadStates(*this, widget());
  GtkEditable* editable = text();
  g_signal_connect(editable, "insert-text", G_CALLBACK(OnInsertText), this);
  g_signal_connect_after(editable, "insert-text", G_CALLBACK(OnInsertedText), this);
  g_signal_connect(editable, "delete-text", G_CALLBACK(OnDeleteText), this);
  g_signal_connect(editable, "changed", G_CALLBACK(OnChanged), this);
  g_signal_connect(entry, "activate", G_CALLBACK(OnActivate), this);
  GtkEventController* focus = gtk_event_controller_focus_new();
  g_signal_connect(focus, "leave", G_CALLBACK(OnFocusLeave), this);
  gtk_widget_add_controller(GTK_WIDGET(entry), focus);  // the entry owns the controller
}

GtkTextField::~GtkTextField() {
  if (kind_ != ControlKind::StaticText) {
    g_signal_handlers_disconnect_by_data(text(), this);
    GListModel* controllers = gtk_widget_observe_controllers(widget());
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
      auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
      g_signal_handlers_disconnect_by_data(controller, this);
      g_object_unref(controller);
    }
    g_object_unref(controllers);
  }
  g_signal_handlers_disconnect_by_data(widget(), this);
  if (letters_) {
    letters_->release(this);
  }
}

// The entry's text object.
GtkEditable* GtkTextField::text() const {
  GtkEditable* delegate = gtk_editable_get_delegate(GTK_EDITABLE(widget()));
  return delegate != nullptr ? delegate : GTK_EDITABLE(widget());
}

// Disables the widget too.
void GtkTextField::setEnabled(bool enabled) {
  TextField::setEnabled(enabled);
  gtk_widget_set_sensitive(widget(), enabled);
}

// Hides the widget too.
void GtkTextField::setHidden(bool hidden) {
  TextField::setHidden(hidden);
  gtk_widget_set_visible(widget(), !hidden);
}

// The text as shown (a label's without its mnemonic mark).
std::string GtkTextField::stringValue() const {
  if (kind_ == ControlKind::StaticText) {
    return labelText_;
  }
  const char* shown = gtk_editable_get_text(GTK_EDITABLE(widget()));
  return shown != nullptr ? shown : "";
}

// Replaces the text without telling the delegate.
void GtkTextField::setStringValue(std::string_view text) {
  const std::string value = ValidUTF8(text);
  if (kind_ == ControlKind::StaticText) {
    labelText_ = value;
    GtkLabel* label = GTK_LABEL(widget());
    if (letters_ && gtk_label_get_mnemonic_widget(label) != nullptr) {
      gtk_label_set_text_with_mnemonic(label, letters_->markup(this, value).c_str());
    } else {
      gtk_label_set_text(label, value.c_str());
    }
    return;
  }
  ++quiet_;
  gtk_editable_set_text(GTK_EDITABLE(widget()), value.c_str());
  gtk_editable_set_position(GTK_EDITABLE(widget()), -1);
  --quiet_;
}

// Gray or black through the style classes.
void GtkTextField::setTextColor(TextColor color) {
  color_ = color;
  gtk_widget_remove_css_class(widget(), color == TextColor::Gray ? kBlackClass : kGrayClass);
  gtk_widget_add_css_class(widget(), color == TextColor::Gray ? kGrayClass : kBlackClass);
}

// The entry's selection in UTF-16 units.
TextRange GtkTextField::selectedRange() const {
  if (kind_ == ControlKind::StaticText) {
    return {UnitsBefore(labelText_, g_utf8_strlen(labelText_.c_str(), -1)), 0};
  }
  int start = 0;
  int end = 0;
  if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(widget()), &start, &end)) {
    start = end = gtk_editable_get_position(GTK_EDITABLE(widget()));
  }
  const std::string shown = stringValue();
  const std::size_t from = UnitsBefore(shown, start);
  return {from, UnitsBefore(shown, end) - from};
}

// Selects in UTF-16 units, clamped to the text.
void GtkTextField::setSelectedRange(TextRange range) {
  if (kind_ == ControlKind::StaticText) {
    return;
  }
  const std::string shown = stringValue();
  const int start = CharactersBefore(shown, range.location);
  const int end = CharactersBefore(shown, range.location + range.length);
  gtk_editable_select_region(GTK_EDITABLE(widget()), start, end);
}

// Abandons editing.
bool GtkTextField::abortEditing() {
  if (!editor_) {
    return false;
  }
  editor_.reset();
  return true;
}

// Asks the delegate before the first change of an editing.
bool GtkTextField::beginEditing(GtkEditable* editable, const char* signal) {
  if (editor_) {
    return true;
  }
  auto editor = std::make_unique<FieldEditor>(*this);
  if (delegate() != nullptr && !delegate()->textShouldBeginEditing(*this, *editor)) {
    refused_ = true;
    g_signal_stop_emission_by_name(editable, signal);
    return false;
  }
  editor_ = std::move(editor);
  return true;
}

// Text about to be inserted by the user.
void GtkTextField::OnInsertText(GtkEditable* editable, const char* text, int length, int* position,
                                gpointer self) {
  auto* field = static_cast<GtkTextField*>(self);
  if (field->quiet_ == 0) {
    field->caretAfterChange_ = -1;
    field->insertionEnd_ = *position + static_cast<int>(g_utf8_strlen(text, length));
    field->beginEditing(editable, "insert-text");
  }
}

// After an insertion (and the change it caused): GTK puts the caret where the
// insertion's position says, so the caret the delegate chose goes there.
void GtkTextField::OnInsertedText(GtkEditable* /*editable*/, const char* /*text*/, int /*length*/,
                                  int* position, gpointer self) {
  auto* field = static_cast<GtkTextField*>(self);
  if (field->quiet_ == 0 && field->caretAfterChange_ >= 0) {
    *position = field->caretAfterChange_;
    field->caretAfterChange_ = -1;
  }
}

// Text about to be deleted by the user.
void GtkTextField::OnDeleteText(GtkEditable* editable, int /*start*/, int /*end*/, gpointer self) {
  auto* field = static_cast<GtkTextField*>(self);
  if (field->quiet_ == 0) {
    field->beginEditing(editable, "delete-text");
  }
}

// A change by the user: the delegate's edit rule.
void GtkTextField::OnChanged(GtkEditable* /*editable*/, gpointer self) {
  auto* field = static_cast<GtkTextField*>(self);
  if (field->quiet_ == 0 && field->insertionEnd_ >= 0) {
    // GTK moves the caret past inserted text only once the change is told;
    // the delegate sees it there already, as after typing it is.
    ++field->quiet_;
    gtk_editable_set_position(GTK_EDITABLE(field->widget()), field->insertionEnd_);
    --field->quiet_;
    field->insertionEnd_ = -1;
  }
  if (field->quiet_ == 0 && field->editor_ && field->delegate() != nullptr) {
    field->delegate()->textDidChange(*field);
    field->caretAfterChange_ = gtk_editable_get_position(GTK_EDITABLE(field->widget()));
  }
}

// Return ends editing.
void GtkTextField::OnActivate(GtkEntry* /*entry*/, gpointer self) {
  auto* field = static_cast<GtkTextField*>(self);
  field->lastEnd_ = field->endEditing();
}

// Leaving the field ends editing.
void GtkTextField::OnFocusLeave(GtkEventControllerFocus* /*controller*/, gpointer self) {
  auto* field = static_cast<GtkTextField*>(self);
  if (field->editor_) {
    field->endEditing();
  }
}

// Asks the delegate, then sends the action.
UserActionResult GtkTextField::endEditing() {
  if (!editor_) {
    return UserActionResult::IgnoredNotEditing;
  }
  if (delegate() != nullptr && !delegate()->textShouldEndEditing(*this, *editor_)) {
    return UserActionResult::Refused;
  }
  editor_.reset();
  sendAction();
  return UserActionResult::Done;
}

// Starts editing for a user action.
UserActionResult GtkTextField::ensureEditing() {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  if (!isEditable()) {
    return UserActionResult::IgnoredNotEditable;
  }
  if (editor_) {
    return UserActionResult::Done;
  }
  refused_ = false;
  auto editor = std::make_unique<FieldEditor>(*this);
  if (delegate() != nullptr && !delegate()->textShouldBeginEditing(*this, *editor)) {
    return UserActionResult::Refused;
  }
  editor_ = std::move(editor);
  return UserActionResult::Done;
}

// Starts editing with the insertion point at the end.
UserActionResult GtkTextField::userBeginEditing() {
  const bool wasEditing = isEditing();
  const UserActionResult result = ensureEditing();
  if (result == UserActionResult::Done && !wasEditing) {
    gtk_editable_set_position(GTK_EDITABLE(widget()), -1);
  }
  return result;
}

// Types one character at a time.
UserActionResult GtkTextField::userType(std::string_view typed) {
  if (const UserActionResult result = userBeginEditing(); result != UserActionResult::Done) {
    return result;
  }
  const std::string value = ValidUTF8(typed);
  const char* end = value.data() + value.size();
  for (const char* p = value.data(); p != nullptr && p < end;) {
    const char* next = g_utf8_find_next_char(p, end);
    const std::string character(p, next != nullptr ? next : end);
    g_signal_emit_by_name(text(), "insert-at-cursor", character.c_str());
    // The delegate may end editing, or a change may disable the field.
    if (!isEditing()) {
      return UserActionResult::IgnoredNotEditing;
    }
    p = next;
  }
  return UserActionResult::Done;
}

// Pastes as one insertion.
UserActionResult GtkTextField::userPaste(std::string_view pasted) {
  if (const UserActionResult result = userBeginEditing(); result != UserActionResult::Done) {
    return result;
  }
  g_signal_emit_by_name(text(), "insert-at-cursor", ValidUTF8(pasted).c_str());
  return UserActionResult::Done;
}

// Backspace.
UserActionResult GtkTextField::userDeleteBackward() {
  if (const UserActionResult result = userBeginEditing(); result != UserActionResult::Done) {
    return result;
  }
  g_signal_emit_by_name(text(), "backspace");
  return UserActionResult::Done;
}

// Return.
UserActionResult GtkTextField::userEndEditing() {
  if (const UserActionResult can = UserCanAct(*this); can != UserActionResult::Done) {
    return can;
  }
  if (!editor_) {
    return UserActionResult::IgnoredNotEditing;
  }
  lastEnd_ = UserActionResult::IgnoredNotEditing;
  g_signal_emit_by_name(widget(), "activate");
  return lastEnd_;
}

}  // namespace qv
