// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Test support: the standard form of the conversation for the life of a scope, as valmo-uci's
// main sets it, and valmo's own form again afterwards.
#pragma once

#include "io/conversation.h"

namespace valmo::testing {

class StandardForm {
 public:
  StandardForm() { conversation.dialect = Dialect::STANDARD; }
  ~StandardForm() { conversation.dialect = Dialect::VALMO; }
  StandardForm(const StandardForm&) = delete;
  StandardForm& operator=(const StandardForm&) = delete;
};

}  // namespace valmo::testing
