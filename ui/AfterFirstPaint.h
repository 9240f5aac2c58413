#pragma once

#include <functional>

class QWidget;

namespace kvw::ui {

// Runs work once widget has been painted for the first time, after that paint: the start-up's
// steps that the first frame does not need wait for it.
void AfterFirstPaint(QWidget& widget, std::function<void()> work);

} // namespace kvw::ui
