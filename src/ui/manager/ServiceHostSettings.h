#pragma once

#include <QString>

namespace ui {
namespace manager {

class KxConfigGlobal;

// The service's web hosts and the salts that sign their requests, from
// client.ini, section [login]; a missing or empty key takes the built-in
// default. Hosts are base URLs, http or https, without a trailing "/".
struct ServiceHostSettings
{
    static constexpr const char *kSection = "login";

    // webHost: the service host (parameter, account and start-up pages).
    QString webHost;
    // serviceSalt: the salt of get_params.
    QString paramsSalt;
    // blogWebHost: the micro-blog host (token, notice page, timeline).
    QString blogHost;
    // urlSalt: the salt of get_url.
    QString urlSalt;
    // tokenSalt: the salt of get_token.
    QString tokenSalt;

    // The built-in values.
    ServiceHostSettings();
    // The file's values over the built-in ones; the built-in ones alone
    // without settings.
    static ServiceHostSettings fromSettings(const KxConfigGlobal *settings);
    // Those of the Manager's registry (the Manager is made when missing).
    static ServiceHostSettings current();
};

} // namespace manager
} // namespace ui
