/*
 * Turns the service's callback-style calls into blocking ones: each BlockingSql method passes a
 * lambda to wait_for, which supplies the callback, sleeps until it fires and parses the reply,
 * while answer_of and error_of unwrap the result for assertions.
 */
#include "sql_test_support.h"

#include <cstdlib>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

namespace yx::platform::sql::testing {

namespace {

template <class Call>
Result<ordered_json> wait_for(Call call) {
  std::promise<Result<std::string>> reply;
  auto answer = reply.get_future();
  // Capturing the local promise by reference relies on get() below holding this frame until the
  // reply arrives; a callback that never runs blocks the test forever.
  call([&reply](Result<std::string> r) { reply.set_value(std::move(r)); });
  Result<std::string> r = answer.get();
  if (!r.ok()) return std::move(r).take_failure();
  // Malformed JSON throws parse_error here instead of becoming a failed Result.
  return ordered_json::parse(r.value());
}

}  // namespace

Result<ordered_json> BlockingSql::load(const std::string& url) {
  return wait_for([&](SqlService::Reply done) { service.load(url, std::move(done)); });
}

Result<ordered_json> BlockingSql::execute(const std::string& db, const std::string& query,
                                          ordered_json values) {
  return wait_for([&](SqlService::Reply done) {
    // Moving out of the captured values is fine because wait_for invokes this lambda exactly once.
    service.execute(db, query, std::move(values), std::move(done));
  });
}

Result<ordered_json> BlockingSql::select(const std::string& db, const std::string& query,
                                         ordered_json values) {
  return wait_for([&](SqlService::Reply done) {
    service.select(db, query, std::move(values), std::move(done));
  });
}

Result<ordered_json> BlockingSql::close(std::optional<std::string> db) {
  return wait_for([&](SqlService::Reply done) { service.close(std::move(db), std::move(done)); });
}

ordered_json answer_of(const Result<ordered_json>& reply) {
  if (reply.ok()) return reply.value();
  // ADD_FAILURE is non-fatal, so execution continues and a placeholder must still be returned.
  ADD_FAILURE() << "call failed: " << reply.error();
  return "<failed: " + reply.error() + ">";
}

std::string error_of(const Result<ordered_json>& reply) {
  if (!reply.ok()) return reply.error();
  ADD_FAILURE() << "call succeeded with " << reply.value().dump();
  return "<answered>";
}

}  // namespace yx::platform::sql::testing
