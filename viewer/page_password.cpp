#include "page_password.h"

#include "profile_file.h"
#include "settings_store.h"
#include "text.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <array>

namespace paginor {

namespace {

constexpr char kKey[] = "PW";
constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kIterations = 60000;

QByteArray Derive(const std::string& password, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QByteArray::fromStdString(password), salt, kIterations, 32);
}

// "pbkdf2-sha256$<salt hex>$<digest hex>"
std::string Digest(const std::string& password) {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), sizeof words);
    return (QByteArray(kScheme) + '$' + salt.toHex() + '$' + Derive(password, salt).toHex())
        .toStdString();
}

bool Matches(const std::string& stored, const std::string& password) {
    const QList<QByteArray> parts = QByteArray::fromStdString(stored).split('$');
    return parts.size() == 3 && parts[0] == kScheme &&
           Derive(password, QByteArray::fromHex(parts[1])) == QByteArray::fromHex(parts[2]);
}

} // namespace

bool PagePasswordSaved(const std::string& password, const std::string& pageName,
                       const std::string& storeFile) {
    // The store matches section names without their surrounding blanks.
    return Matches(ProfileFile(storeFile).ReadString(TrimSpaces(pageName), kKey, ""), password);
}

bool CheckPagePassword(const std::string& password, const std::string& pageName, Dialogs& dialogs,
                       const std::string& storeFile) {
    if (PagePasswordSaved(password, pageName, storeFile))
        return true;
    const std::string answer =
        dialogs.Input("Password for this page", "Password", "", Dialogs::Echo::Secret).value_or("");
    if (answer != password)
        return false;
    if (dialogs.Question(MessageKind::Confirmation, "",
                         "Do you want to save this password to disk")) {
        IniOpen(storeFile);
        IniWriteString(pageName, kKey, Digest(password));
        IniClose();
    }
    return true;
}

} // namespace paginor
