#pragma once

namespace pelwick {

// What a settings dialog does after OK or Delete Mailbox: a refused entry
// or a failed save keeps it open with the entries as they are.
enum class FormOutcome { StayOpen, Close };

}  // namespace pelwick
