#pragma once
// The maker's contact data shown by the about box. Placeholders until the
// real ones are agreed; change them here only.

namespace parvel::contact {

inline constexpr const char* kCompany = "Orvek s.r.o.";
inline constexpr const char* kStreet = "Ulica 1";
inline constexpr const char* kCity = "000 00 Mesto";
inline constexpr const char* kPhone = "+421 000 000 000";
inline constexpr const char* kWeb = "https://example.com";
inline constexpr const char* kMail = "servis@example.com";

} // namespace parvel::contact
