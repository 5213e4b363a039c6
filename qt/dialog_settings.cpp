/*
 * Keeps the dialog's remembered drive and verify choice in QSettings under one fixed organisation
 * and application name. Each write goes through Store, which syncs at once, and each read opens a
 * fresh QSettings, so a read always sees the last write.
 */
#include "qt/dialog_settings.h"

#include <QSettings>

namespace {
constexpr const char* kDriveSetting = "drive";
constexpr const char* kVerifySetting = "verifyAfterWrite";

// Written at once, so that a program that ends abnormally keeps the choice.
void Store(const char* name, const QVariant& value)
{
    QSettings settings("Mirvel", "Mirvel");
    settings.setValue(name, value);
    settings.sync();
}
}  // namespace

std::string RememberedDrivePath()
{
    return QSettings("Mirvel", "Mirvel").value(kDriveSetting).toString().toStdString();
}

void RememberDrivePath(const std::string& path)
{
    Store(kDriveSetting, QString::fromStdString(path));
}

bool RememberedVerifyAfterWrite()
{
    // A missing key gives true, so reading back stays on until the person turns it off once.
    return QSettings("Mirvel", "Mirvel").value(kVerifySetting, true).toBool();
}

void RememberVerifyAfterWrite(bool on)
{
    Store(kVerifySetting, on);
}
