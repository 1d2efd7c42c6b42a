/*
 * Answers the start-up and account requests. Register binds each path to a method and an access
 * level, and that level decides what the method may touch: the transaction is null on stateless
 * routes, and there is no account without a session. Account changes are made to the Account in
 * memory and written with SaveAccountState, and replies are built afterwards so that they show the
 * new state. Refusals are thrown as ApiError. Player names sent by clients pass through ValidName,
 * and CreateAccount runs only when RegisterGuest finds no account for the device.
 */
#include "server/AccountHandlers.h"

#include <sstream>

#include "server/ApiError.h"
#include "server/GameServer.h"

namespace lm::server {

using nlohmann::json;

namespace {

// Splits at the dots and reads each part as a number; a part that is no number, or a negative one,
// counts as 0. "1.x.3" gives 1, 0, 3, and an empty text gives no parts at all.
std::vector<long> VersionParts(const std::string& version) {
    std::vector<long> parts;
    std::stringstream in(version);
    std::string part;
    while (std::getline(in, part, '.')) {
        const auto number = RequestFields::ParseInteger(part);
        parts.push_back(number && *number >= 0 ? static_cast<long>(*number) : 0);
    }
    return parts;
}

bool VersionBelow(const std::string& version, const std::string& reference) {
    auto a = VersionParts(version);
    auto b = VersionParts(reference);
    // Both lists get the same length first, because a vector that is the beginning of a longer one
    // sorts below it: without the zeros "1.2" would count as below "1.2.0". Comparing numbers, not
    // text, puts 1.9 below 1.10.
    a.resize(std::max(a.size(), b.size()), 0);
    b.resize(a.size(), 0);
    return a < b;
}

size_t CodePoints(const std::string& text) {
    size_t count = 0;
    // In UTF-8 the bytes that continue a character have the form 10xxxxxx, so counting the others
    // counts code points: "é" is the two bytes C3 A9 and counts once.
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

void AccountHandlers::Register(GameServer& server) {
    // The lambdas hold this, so the handlers object must live as long as the server can call its
    // routes.
    server.Route("GET", "/config/url", Access::kStateless, [this](Call& c) { return ConfigUrl(c); });
    server.Route("GET", "/config", Access::kStateless,
                 [this](Call&) { return context_.Rules().ClientConfig(); });
    server.Route("POST", "/user/login", Access::kPublic, [this](Call& c) { return Login(c); });
    server.Route("POST", "/user/register", Access::kPublic, [this](Call& c) { return RegisterGuest(c); });
    server.Route("POST", "/user/register/facebook", Access::kSession,
                 [this](Call& c) { return RegisterFacebook(c); });
    server.Route("PUT", "/user", Access::kSession, [this](Call& c) { return UpdateUser(c); });
    // On this access level a call may run again from the start in a writing transaction, so the
    // body has to stay repeatable; here it only fills rawBody.
    server.Route("GET", "/island", Access::kSessionQuickRead, [this](Call& c) {
        // The map's text is shared; building it as JSON for each request cost more than all the rest.
        c.rawBody = *context_.IslandsText(c.Tx(), c.Player());
        return json::object();
    });
    server.Route("POST", "/casino/unlock", Access::kSession, [this](Call& c) { return UnlockCasino(c); });
    server.Route("POST", "/device/token", Access::kSession, [this](Call& c) { return DeviceToken(c); });
    server.Route("POST", "/metric", Access::kSession, [this](Call& c) { return Metric(c, true); });
    server.Route("POST", "/metric/no-user", Access::kPublic, [this](Call& c) { return Metric(c, false); });
    server.Route("POST", "/user/daily-match-played", Access::kSession, [this](Call& c) {
        c.Player().dailyMatchLastDay = context_.Today();
        c.Tx().SaveAccountState(c.Player());
        return json{{"ok", true}};
    });
}

std::string AccountHandlers::ObsoleteFlag(const std::string& version, const std::string& minimum,
                                          const std::string& recommended) {
    // The minimum is tested first because a version below it is normally below the recommended one
    // too. With minimum 2.0 and recommended 2.3, "1.9" gives "1", "2.1" gives "2" and "2.3" gives
    // "0".
    if (VersionBelow(version, minimum)) return "1";
    if (VersionBelow(version, recommended)) return "2";
    return "0";
}

json AccountHandlers::ConfigUrl(Call& call) {
    const std::string link = context_.PublicBaseUrl(call.request.localPort);
    const json& version = context_.Rules()["version"];
    const std::string clientVersion = call.request.Header("x-version");
    // A version rule that is left out falls back to "0", and no client is below that, since
    // VersionParts yields no negative numbers.
    return json{{"link", link},
                {"obsolete", ObsoleteFlag(clientVersion, version.value("minimum", "0"),
                                          version.value("recommended", "0"))},
                {"store_url", version.value("store_url", "")}};
}

std::string AccountHandlers::RequireDevice(const Call& call) const {
    if (call.device.empty())
        throw ApiError(status::kInvalid, "missing_device", "the device identifier is required");
    return call.device;
}

std::string AccountHandlers::ValidName(const std::string& name) const {
    const auto limit = static_cast<size_t>(context_.Rules()["account"]["name_max_length"].get<int64_t>());
    std::string trimmed = name;
    // Only spaces are cut, and before the length is measured, so spaces around a name do not count
    // towards the limit and a name of spaces alone is refused as empty.
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    while (!trimmed.empty() && trimmed.front() == ' ')
        trimmed.erase(trimmed.begin());
    if (trimmed.empty() || CodePoints(trimmed) > limit) {
        throw ApiError(status::kInvalid, "invalid_name",
                       "a name has 1 to " + std::to_string(limit) + " characters");
    }
    return trimmed;
}

std::string AccountHandlers::NewFriendCode(StorageTransaction& tx) {
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::string code;
        // sizeof counts the closing zero byte too, so the last valid index is sizeof minus 2: 33 -
        // 2 = 31 for the 32 characters. The look-alikes I, O, 0 and 1 are not among them.
        for (int i = 0; i < 7; ++i)
            code.push_back(alphabet[context_.RandomBetween(0, sizeof(alphabet) - 2)]);
        if (!tx.FriendCodeTaken(code)) return code;
    }
    // Fifty taken codes in a row end in a plain runtime_error, not in an ApiError with a status
    // for the client.
    throw std::runtime_error("no free friend code");
}

Account AccountHandlers::CreateAccount(StorageTransaction& tx, const std::string& device,
                                       const std::string& name, const std::string& country) {
    const json& rules = context_.Rules()["account"];
    Account account;
    account.device = device;
    account.friendCode = NewFriendCode(tx);
    account.country = country;
    account.createdAt = context_.Now();
    account.name = name.empty() ? rules["guest_name_prefix"].get<std::string>() +
                                      std::to_string(context_.RandomBetween(10000, 99999))
                                : name;
    // value() returns a copy, which this const reference keeps alive to the end of the method.
    const json& groups = rules.value("test_groups", json::array());
    if (!groups.empty()) {
        // The account stores the group's value from the rules, not its position; with three groups
        // the drawn index is 0 to 2.
        account.testGroup =
            groups[static_cast<size_t>(context_.RandomBetween(0, static_cast<int64_t>(groups.size()) - 1))];
    }
    account.id = tx.CreateAccount(account);
    // The row is created first because the entry and the boosters below need its id. The opening
    // balances go through a ledger entry, as balances have to equal the sums of their ledger: the
    // database copy refuses a source where they differ.
    context_.Credit(
        tx, account,
        LedgerEntry{"welcome", rules["start_coins"].get<int64_t>(), rules["start_gems"].get<int64_t>(),
                    rules["start_booster_uses"].get<int64_t>(), ""});
    for (const json& stock : rules["start_boosters"]) {
        tx.AddBoosters(account.id, stock["id"].get<int>(), stock["uses"].get<int64_t>());
    }
    return account;
}

json AccountHandlers::Login(Call& call) {
    const std::string device = RequireDevice(call);
    auto account = call.Tx().AccountByDevice(device);
    if (!account)
        throw ApiError(status::kUnknownDevice, "unknown_device", "no account is linked to this device");
    // Most sign-ins change nothing of the account; only the day's first needs writing it.
    const int64_t videoDay = account->dailyVideoDay;
    context_.RefreshDailyVideo(*account);
    // RefreshDailyVideo works on the account in place, so the day noted before it shows whether
    // there is anything to write.
    if (account->dailyVideoDay != videoDay) call.Tx().SaveAccountState(*account);
    const std::string session = context_.IssueSession(call.Tx(), account->id);
    return context_.ProfileReply(call.Tx(), *account, session, true);
}

json AccountHandlers::RegisterGuest(Call& call) {
    const std::string device = RequireDevice(call);
    const auto requested = call.fields.OptionalText("name", 256);
    // A name that was sent is checked even when the device already has an account, which then
    // keeps its old name. When none was sent the text stays empty, and CreateAccount makes up a
    // guest name from the prefix and a five-digit number.
    const std::string name = requested ? ValidName(*requested) : std::string();
    // A device keeps its one account: registering it again signs it in instead of forking a second one.
    auto account = call.Tx().AccountByDevice(device);
    if (!account) {
        std::string language = call.request.Header("x-language");
        if (language != "es") language = "en";
        account = CreateAccount(call.Tx(), device, name, language == "es" ? "ES" : "WW");
    }
    context_.RefreshDailyVideo(*account);
    call.Tx().SaveAccountState(*account);
    const std::string session = context_.IssueSession(call.Tx(), account->id);
    return context_.ProfileReply(call.Tx(), *account, session, false);
}

json AccountHandlers::RegisterFacebook(Call& call) {
    Account& account = call.Player();
    const auto name = call.fields.OptionalText("name", 256);
    const auto facebookId = call.fields.OptionalText("facebook_id", 64);
    if (!name && !facebookId)
        throw ApiError(status::kInvalid, "missing_field", "a name or a social id is required");
    if (facebookId) {
        if (call.Tx().FacebookIdTaken(*facebookId, account.id)) {
            throw ApiError(status::kConflict, "facebook_linked",
                           "that social account belongs to another player");
        }
        account.facebookId = *facebookId;
    }
    // A refused name throws before the save, so the social id set above is not stored either.
    if (name) account.name = ValidName(*name);
    call.Tx().SaveAccountState(account);
    return json{{"user", context_.UserJson(call.Tx(), account)}};
}

json AccountHandlers::UpdateUser(Call& call) {
    Account& account = call.Player();
    // A request with a test group changes that alone; a name sent along with it is ignored.
    if (call.fields.Has("test_group")) {
        account.testGroup = static_cast<int>(call.fields.Integer("test_group", 0, 1000));
    } else {
        account.name = ValidName(call.fields.Text("name", 256));
    }
    call.Tx().SaveAccountState(account);
    return json{{"user", context_.UserJson(call.Tx(), account)}};
}

json AccountHandlers::UnlockCasino(Call& call) {
    Account& account = call.Player();
    const int casino = static_cast<int>(call.fields.Integer("casino_id", 2, context_.Rules().CasinoCount()));
    const auto unlocked = call.Tx().UnlockedCasinos(account.id);
    auto isOpen = [&unlocked](int n) {
        // Casino 1 counts as open without a stored unlock, which is why the smallest number
        // accepted above is 2 and why casino 2 can be the first one bought.
        return n == 1 || std::find(unlocked.begin(), unlocked.end(), n) != unlocked.end();
    };
    if (isOpen(casino)) throw ApiError(status::kConflict, "already_unlocked", "this casino is already open");
    if (!isOpen(casino - 1))
        throw ApiError(status::kConflict, "locked_in_order", "casinos open one after another");
    // The price is booked as a negative amount of coins. It comes before the reward is paid, so
    // the balance it is taken from does not hold that reward yet.
    context_.Credit(
        call.Tx(), account,
        LedgerEntry{"casino_unlock", -context_.Rules().UnlockCoins(casino), 0, 0, std::to_string(casino)});
    call.Tx().UnlockCasino(account.id, casino, context_.Now());
    // The reply's balances include the unlock reward: the game shows them as they stand and adds nothing.
    if (auto reward = context_.Rules().UnlockReward(casino))
        context_.Pay(call.Tx(), account, *reward, "casino_unlock_reward", std::to_string(casino));
    return json{{"user", context_.UserJson(call.Tx(), account)},
                {"islands", context_.IslandsJson(call.Tx(), account)}};
}

json AccountHandlers::DeviceToken(Call& call) {
    const int type = static_cast<int>(call.fields.Integer("type", 1, 9));
    call.Tx().SaveDeviceToken(call.Player().id, type, call.fields.Text("token", 4096), context_.Now());
    return json{{"ok", true}};
}

json AccountHandlers::Metric(Call& call, bool withUser) {
    const std::string name = call.fields.Text("name", 64);
    // The id stays empty on the public route, where no account is set and Player() must not be
    // called; withUser has to match the access level given in Register.
    std::optional<int64_t> accountId;
    if (withUser) accountId = call.Player().id;
    call.Tx().SaveMetric(accountId, call.device, name, context_.Now());
    return json{{"ok", true}};
}

}  // namespace lm::server
