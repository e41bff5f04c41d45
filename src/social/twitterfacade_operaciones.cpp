#include "social/twitterfacade.h"

#include "platform/runtime/log.h"
#include "platform/storage/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace social {

namespace {

constexpr const char* kNoUser = "ERROR: you must provide either a 'user_id' or a 'screen_name' argument to this function";

// The cases follow the order of the alternatives in TweetArgument, so a change to the variant must
// be matched here. The names serve the log messages of tweet().
const char* type_name(const TweetArgument& argument)
{
    switch (argument.index()) {
    case 0: return "nil";
    case 1: return "boolean";
    case 2: return "number";
    case 3: return "string";
    default: return "table";
    }
}

// An empty text needs its own test because all_of is true for an empty range. The unsigned char
// parameter keeps bytes above 127 from reaching isdigit as negative values, which is undefined.
bool digits_only(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

void TwitterFacade::ejecutar(Operacion operacion, TwitterArgs args)
{
    // The closure holds its own copies of the operation and arguments, since it may run after this
    // call has returned. It reads the shared flag before touching the client, and then starts the
    // whole operation again with fresh closures.
    auto repeat = [this, operacion, args, alive = alive_] {
        if (*alive)
            ejecutar(operacion, args);
    };
    callbackLoop([this, operacion](std::function<void()> done) { makeOAuthRequest(operacion, std::move(done)); },
                 std::move(repeat), args);
}

// Tries the name as given first, then under the resource, documents and temporary folders in that
// order; the first regular file wins. An absolute path is not looked up in the folders.
std::optional<std::string> TwitterFacade::buscarimagen(const std::string& name) const
{
    namespace fs = std::filesystem;
    // With an error_code a failed file check counts as not found instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(name, ec))
        return name;
    if (!fs::path(name).is_absolute())
        for (const auto folder : {platform::Folder::Resource, platform::Folder::Documents, platform::Folder::Temporary})
            if (auto path = services_.folders.resolve(folder, name); path && fs::is_regular_file(*path, ec))
                return path->string();
    platform::log_line("ERROR: cannot find the file " + name);
    return std::nullopt;
}

// Reduces the accepted forms, one record, one text or two texts, to args and a picture name. The
// text forms leave the callbacks in args empty; a record brings its own, and its imageFullPath is
// the picture.
void TwitterFacade::tweet(const std::vector<TweetArgument>& arguments)
{
    TwitterArgs args;
    std::string picture;
    if (arguments.size() == 1) {
        if (const auto* record = std::get_if<TwitterArgs>(&arguments[0])) {
            args = *record;
            picture = args.imageFullPath;
        } else if (const auto* text = std::get_if<std::string>(&arguments[0])) {
            args.message = *text;
        } else {
            platform::log_line(std::string("ERROR: wrong argument provided to function 'tweet()', expected table or "
                                           "string, got ") +
                               type_name(arguments[0]));
            return;
        }
    } else if (arguments.size() == 2) {
        const auto* text = std::get_if<std::string>(&arguments[0]);
        const auto* name = std::get_if<std::string>(&arguments[1]);
        if (text == nullptr || name == nullptr) {
            platform::log_line(std::string("ERROR: wrong arguments provided to function 'tweet()', expected two "
                                           "strings, got ") +
                               type_name(arguments[0]) + " and " + type_name(arguments[1]));
            return;
        }
        args.message = *text;
        picture = *name;
    } else {
        platform::log_line("ERROR: wrong number of arguments provided to function 'tweet()'");
        return;
    }
    if (args.message.empty()) {
        platform::log_line("ERROR: you must provide a 'message' argument to function 'tweet()'");
        return;
    }
    Operacion operacion{"POST", "/1.1/statuses/update.json", {{"status", args.message}}, {}};
    if (!picture.empty()) {
        // A picture that cannot be found stops the tweet; it does not go out as text alone.
        // buscarimagen has already logged the reason.
        const auto found = buscarimagen(picture);
        if (!found)
            return;
        operacion.path = "/1.1/statuses/update_with_media.json";
        operacion.picture = *found;
    }
    ejecutar(std::move(operacion), std::move(args));
}

void TwitterFacade::retweet(TwitterArgs args)
{
    if (args.id.empty()) {
        platform::log_line("ERROR: you must provide an 'id' argument to function 'retweet()'");
        return;
    }
    // The id becomes part of the address: only a tweet id's digits may go there.
    if (!digits_only(args.id)) {
        platform::log_line("ERROR: the 'id' argument of function 'retweet()' must be a tweet id (digits only)");
        return;
    }
    std::string path = "/1.1/statuses/retweet/" + args.id + ".json"; // before the arguments move
    ejecutar({"POST", std::move(path), {}, {}}, std::move(args));
}

void TwitterFacade::searchTweets(TwitterArgs args)
{
    if (args.q.empty()) {
        platform::log_line("ERROR: you must provide a 'q' argument to function 'searchTweets()'");
        return;
    }
    ParametrosOAuth parameters{{"q", args.q}};
    ejecutar({"GET", "/1.1/search/tweets.json", std::move(parameters), {}}, std::move(args));
}

// When both are given the user_id wins and the screen_name is cleared in args, so at most one of
// them goes on to the request.
bool TwitterFacade::comprobarusuario(TwitterArgs& args) const
{
    if (!args.user_id.empty()) {
        args.screen_name.clear();
        return true;
    }
    if (!args.screen_name.empty())
        return true;
    platform::log_line(kNoUser);
    return false;
}

namespace {

// Yields exactly one parameter. With both fields empty that would be an empty screen_name, so
// callers check for a user first.
ParametrosOAuth parametrosusuario(const TwitterArgs& args)
{
    if (!args.user_id.empty())
        return {{"user_id", args.user_id}};
    return {{"screen_name", args.screen_name}};
}

} // namespace

void TwitterFacade::getMentionsTimeline(TwitterArgs args)
{
    ejecutar({"GET", "/1.1/statuses/mentions_timeline.json", {}, {}}, std::move(args));
}

void TwitterFacade::getUserTimeline(TwitterArgs args)
{
    if (!comprobarusuario(args))
        return;
    ParametrosOAuth parameters = parametrosusuario(args);
    ejecutar({"GET", "/1.1/statuses/user_timeline.json", std::move(parameters), {}}, std::move(args));
}

void TwitterFacade::getHomeTimeline(TwitterArgs args)
{
    ejecutar({"GET", "/1.1/statuses/home_timeline.json", {}, {}}, std::move(args));
}

void TwitterFacade::getRetweetsOfMe(TwitterArgs args)
{
    ejecutar({"GET", "/1.1/statuses/retweets_of_me.json", {}, {}}, std::move(args));
}

void TwitterFacade::getFollowersOf(TwitterArgs args)
{
    if (!comprobarusuario(args))
        return;
    ParametrosOAuth parameters = parametrosusuario(args);
    ejecutar({"GET", "/1.1/followers/ids.json", std::move(parameters), {}}, std::move(args));
}

void TwitterFacade::follow(TwitterArgs args)
{
    if (!comprobarusuario(args))
        return;
    ParametrosOAuth parameters = parametrosusuario(args);
    ejecutar({"POST", "/1.1/friendships/create.json", std::move(parameters), {}}, std::move(args));
}

void TwitterFacade::getFriendsOf(TwitterArgs args)
{
    if (!comprobarusuario(args))
        return;
    ParametrosOAuth parameters = parametrosusuario(args);
    ejecutar({"GET", "/1.1/friends/ids.json", std::move(parameters), {}}, std::move(args));
}

void TwitterFacade::getAccount(TwitterArgs args)
{
    // The result is not looked at: the request goes on to ejecutar whether or not the user could
    // be loaded.
    cargarusuario(usuario(args));
    ejecutar({"GET", "/1.1/account/verify_credentials.json", {}, {}}, std::move(args));
}

// Naming a user is optional here. With neither field given, the id is whatever twitter_user_id
// holds after cargarusuario, and if that is empty too the request carries no user parameter.
void TwitterFacade::getFavoritesOf(TwitterArgs args)
{
    if (args.user_id.empty() && args.screen_name.empty()) {
        cargarusuario(usuario(args));
        args.user_id = twitter_user_id;
    }
    ParametrosOAuth parameters;
    if (!args.user_id.empty() || !args.screen_name.empty())
        parameters = parametrosusuario(args);
    // Built before the call: the arguments are moved into it.
    ejecutar({"GET", "/1.1/favorites/list.json", std::move(parameters), {}}, std::move(args));
}

// Overrides any user the caller named. Clearing screen_name matters when twitter_user_id is empty:
// comprobarusuario then refuses the call instead of fetching the timeline of the caller's
// screen_name.
void TwitterFacade::getOwnTimeline(TwitterArgs args)
{
    cargarusuario(usuario(args));
    args.user_id = twitter_user_id;
    args.screen_name.clear();
    getUserTimeline(std::move(args));
}

void TwitterFacade::getOwnFollowers(TwitterArgs args)
{
    // The account must be loaded before twitter_user_id is read, or the id could belong to the
    // account used before.
    cargarusuario(usuario(args));
    args.user_id = twitter_user_id;
    args.screen_name.clear();
    getFollowersOf(std::move(args));
}

void TwitterFacade::getOwnFriends(TwitterArgs args)
{
    // Same order as in getOwnTimeline; an empty id ends in the check of getFriendsOf.
    cargarusuario(usuario(args));
    args.user_id = twitter_user_id;
    args.screen_name.clear();
    getFriendsOf(std::move(args));
}

} // namespace social
