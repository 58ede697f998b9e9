/*
 * Builds the handlers behind the commands a page can call and registers them with the shell, each
 * as a feature name paired with a lambda. A handler checks the command name and its arguments,
 * then settles the call through its reply. Update and secret-storage work is passed to the
 * runtime's blocking workers, and the reply travels with the job. The other handlers answer before
 * they return. Two features share one Updater, and the secret store is shared by the calls of its
 * own feature and opened by the first that needs it.
 */
#include "shell/features.h"

#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <memory>

#include "platform/restart.h"
#include "platform/secret_store.h"
#include "shell/open_url.h"
#include "shell/service_address.h"
#include "shell/updater.h"

namespace quorvelin {
namespace {

// The refusal text in secure_storage_feature spells this limit out as a number, so the two have to
// change together.
constexpr std::size_t kMaxSecretKeyLength = 256;

// Names the refused command in the form plugin:shell|foo, for feature shell and command foo.
void not_found(const std::string& feature, const std::string& command, Reply& reply) {
  reject_unanswered(reply, "plugin:" + feature + "|" + command);
}

// Fails both when the argument is absent and when it is not a string, with one message for both.
// An empty string passes, so a caller that needs content checks for it itself.
Expected<std::string> text_arg(const Json& args, const char* name, const std::string& command) {
  auto value = args.find(name);
  if (value == args.end() || !value->is_string())
    return fail(std::string("invalid args `") + name + "` for command `" + command +
                "`: expected a text");
  return value->get<std::string>();
}

// Gives a reference either into the call or to one static empty object, so callers can look
// arguments up without a type check. The reference is good only while the call lives; a job that
// outlasts the handler needs its own copy.
const Json& object_args(const CommandCall& call) {
  static const Json kEmpty = Json::object();
  const Json* args = std::get_if<Json>(&call.arguments);
  return args && args->is_object() ? *args : kEmpty;
}

ShellFeature updater_feature(std::shared_ptr<Updater> updater) {
  return {"updater", [updater](AppHandle& app, const std::string& command, CommandCall call) {
            // The job started below keeps this bare pointer and a reference to the app, so both
            // have to outlive it.
            const AppContext* context = app.context();
            if (!context) return call.reply.reject("the application is still starting");
            static constexpr std::string_view kCommands[] = {"check", "download_and_install",
                                                             "download", "install"};
            // Unknown names are refused here, before a worker is taken. The job relies on this:
            // whatever is not check, download or install falls through to download_and_install, so
            // a name added to the list also needs its own branch there.
            if (std::ranges::find(kCommands, command) == std::end(kCommands))
              return not_found("updater", command, call.reply);
            // Each command fetches or writes files: off the runtime's workers.
            app.runtime().spawn_blocking([updater, context, &app, command, args = object_args(call),
                                          reply = std::make_shared<Reply>(std::move(call.reply))] {
              // The lambda is not mutable, so its captures are const. Holding the reply through a
              // shared pointer is what still lets a branch move it out.
              if (command == "check") return updater->check(*context, std::move(*reply));
              if (command == "download")
                return updater->download(app, *context, args, std::move(*reply));
              if (command == "install") return updater->install(args, std::move(*reply));
              updater->download_and_install(app, *context, args, std::move(*reply));
            });
          }};
}

// Resources the page holds handles on: the update offers.
ShellFeature resources_feature(std::shared_ptr<Updater> updater) {
  return {"resources", [updater](AppHandle&, const std::string& command, CommandCall call) {
            if (command != "close") return not_found("resources", command, call.reply);
            const Json& args = object_args(call);
            auto rid = args.find("rid");
            // Only an integer value passes; a missing id, a string or a floating-point number is
            // refused before the updater is asked.
            if (rid == args.end() || !rid->is_number_integer())
              return call.reply.reject("invalid args `rid` for command `close`: expected a number");
            if (!updater->close(rid->get<std::int64_t>()))
              return call.reply.reject("resource id " + rid->dump() + " is invalid");
            call.reply.resolve_null();
          }};
}

ShellFeature open_feature() {
  return {"shell", [](AppHandle&, const std::string& command, CommandCall call) {
            if (command != "open") return not_found("shell", command, call.reply);
            const Json& args = object_args(call);
            auto path = text_arg(args, "path", command);
            if (!path) return call.reply.reject(path.error());
            // A null `with` counts as not given. Any other value is refused before anything is
            // opened, rather than being ignored.
            if (auto with = args.find("with"); with != args.end() && !with->is_null())
              return call.reply.reject("Opening with a chosen program is not supported.");
            auto opened = open_url(*path);
            if (!opened) return call.reply.reject(opened.error());
            call.reply.resolve_null();
          }};
}

ShellFeature process_feature() {
  return {"process", [](AppHandle& app, const std::string& command, CommandCall call) {
            if (command == "restart") {
              // Control comes back from this call only with a failure, which is why its result is
              // rejected without a test.
              Failure failed = platform::restart_program(app.arguments());
              return call.reply.reject(failed.text);
            }
            if (command == "exit") {
              // The stop signal is blocked everywhere and taken by the carrier, which then
              // closes everything down in order.
              call.reply.resolve_null();
              ::kill(::getpid(), SIGTERM);
              return;
            }
            not_found("process", command, call.reply);
          }};
}

ShellFeature app_feature() {
  return {"app", [](AppHandle& app, const std::string& command, CommandCall call) {
            const AppContext* context = app.context();
            if (!context) return call.reply.reject("the application is still starting");
            // The shell is part of the program, so its version is the program's.
            if (command == "version" || command == "shell_version")
              return call.reply.resolve_text(context->version);
            if (command == "name") return call.reply.resolve_text(context->product_name);
            if (command == "identifier") return call.reply.resolve_text(context->identifier);
            // The outside services' addresses, each checked before the page may use it.
            const struct {
              std::string_view command;
              const std::string& url;
              std::string_view service;
            } addresses[] = {
                {"api_base_url", context->api_base_url, "cloud service"},
                {"gemini_api_url", context->gemini_api_url, "Gemini API"},
                {"openrouter_api_url", context->openrouter_api_url, "OpenRouter API"},
                {"deepseek_api_url", context->deepseek_api_url, "DeepSeek API"},
            };
            for (const auto& address : addresses) {
              if (command != address.command) continue;
              // Works on a copy because the context is const. Trailing slashes go before the
              // check, so the text checked is exactly the text returned: example/v1// becomes
              // example/v1. A text of slashes alone ends up empty, which also ends the loop.
              std::string url = address.url;
              while (url.ends_with('/')) url.pop_back();
              if (!is_allowed_service_address(url))
                return call.reply.reject("The " + std::string(address.service) +
                                         " address must use https (http only on the loopback "
                                         "address): " +
                                         url);
              return call.reply.resolve_text(url);
            }
            not_found("app", command, call.reply);
          }};
}

ShellFeature secure_storage_feature() {
  // The outer pointer is shared by all calls of this handler, while the inner one stays null until
  // a job first needs the store.
  auto store = std::make_shared<std::unique_ptr<platform::SecretStore>>();
  auto store_mutex = std::make_shared<std::mutex>();
  return {"secure-storage",
          [store, store_mutex](AppHandle& app, const std::string& command, CommandCall call) {
            if (command != "get" && command != "set" && command != "delete")
              return not_found("secure-storage", command, call.reply);
            const Json& args = object_args(call);
            auto key = text_arg(args, "key", command);
            if (!key) return call.reply.reject(key.error());
            if (key->empty() || key->size() > kMaxSecretKeyLength)
              return call.reply.reject("invalid args `key` for command `" + command +
                                       "`: expected 1 to 256 characters");
            // Filled only for set, and read below only for set; get and delete leave it empty.
            std::optional<std::string> value;
            if (command == "set") {
              auto given = text_arg(args, "value", command);
              if (!given) return call.reply.reject(given.error());
              value = std::move(*given);
            }
            auto folder = app.app_data_dir();
            if (!folder) return call.reply.reject("Failed to get app data dir: " + folder.error());
            // The key, value and path are put into the job itself, because the handler's locals
            // are gone by the time it may run.
            app.runtime().spawn_blocking([store, store_mutex, command, key = *key,
                                          value = std::move(value), file = *folder / "secrets.json",
                                          reply = std::make_shared<Reply>(std::move(call.reply))] {
              platform::SecretStore* secrets;
              {
                // The lock covers creation only, so two first calls cannot build two stores. The
                // bare pointer stays good after it is released, since the store is never replaced
                // and the job's captures keep it alive.
                std::lock_guard lock(*store_mutex);
                // Only the first job's path is used; later jobs get the existing store whatever
                // path they carry.
                if (!*store) *store = std::make_unique<platform::SecretStore>(file);
                secrets = store->get();
              }
              if (command == "get") {
                auto found = secrets->get(key);
                if (!found) return reply->reject(found.error());
                // Three outcomes are kept apart: a failed read rejects, a key with no entry
                // resolves to null, and a found entry resolves to its text.
                if (!*found) return reply->resolve_null();
                return reply->resolve_text(**found);
              }
              auto done = command == "set" ? secrets->set(key, *value) : secrets->remove(key);
              if (!done) return reply->reject(done.error());
              reply->resolve_null();
            });
          }};
}

}  // namespace

void register_shell_features(Shell& shell) {
  platform::executable_path();  // resolved now, before an update can replace the file
  // The same updater goes to the updater and resources features, so close acts on the object that
  // served the update commands.
  auto updater = std::make_shared<Updater>(platform::executable_path());
  shell.add_feature(updater_feature(updater));
  shell.add_feature(open_feature());
  shell.add_feature(process_feature());
  shell.add_feature(app_feature());
  shell.add_feature(secure_storage_feature());
  shell.add_feature(resources_feature(updater));
}

}  // namespace quorvelin
