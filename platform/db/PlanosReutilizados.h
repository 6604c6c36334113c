#pragma once

// A bulk write whose rows each fire checks of their own (foreign keys,
// triggers): while this lives, those checks reuse their saved plans.
// The session plans every execution for its values (force_custom_plan, which
// the lists need), and the server applies that to the foreign-key checks too:
// each inserted row planned its two checks again, which tripled the time of
// adding 20 000 customers to an agent. The session's mode comes back after.
#include "platform/db/Connection.h"

#include <QString>

namespace korva::platform::db {

class PlanosReutilizados {
public:
    explicit PlanosReutilizados(Connection& c) : c_(c)
    {
        anterior_ = c_.scalar(QStringLiteral("select current_setting('plan_cache_mode')")).toString();
        c_.scalar(QStringLiteral("select set_config('plan_cache_mode', 'auto', false)"));
    }
    ~PlanosReutilizados()
    {
        try {
            c_.scalar(QStringLiteral("select set_config('plan_cache_mode', $1, false)"), {anterior_});
        } catch (...) {
            // A lost connection takes its settings with it.
        }
    }
    PlanosReutilizados(const PlanosReutilizados&) = delete;
    PlanosReutilizados& operator=(const PlanosReutilizados&) = delete;

private:
    Connection& c_;
    QString anterior_;
};

} // namespace korva::platform::db
