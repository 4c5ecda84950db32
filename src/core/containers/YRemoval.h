#pragma once

// The two choices of the framework arrays' RemoveAt, named where the call is made.

// What becomes of the removed element: destroyed, or kept alive for the caller, who has taken it over.
enum class YRemovedElement : bool { Destroy, Keep };

// Whether the capacity follows the count down after the removal.
enum class YCapacityAfterRemoval : bool { Keep, Shrink };
